// updater_public_key.h: the public key that every update package's signature is checked against.
// A minisign public key (key id B5DB7E217D7BC9BD), written as the Base64 of its two-line key file.
// Its secret key signs releases and is kept off this repository.
#pragma once

namespace morvane::config {

inline constexpr const char kUpdaterPublicKey[] =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQjVEQjdFMjE3RDdCQzlCRApSV1M5eVh0OUlYN2J0UTNCWEp2RUZOUkVnaUVvTX"
    "VTaTBaY3BFanJOMEZjclhvZGM4WC9CaUFGQgo=";

}  // namespace morvane::config
