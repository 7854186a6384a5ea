// Images the front end holds by resource id: made from RGBA pixels, or decoded (PNG, JPEG, ICO
// and the other formats of gdk-pixbuf) from bytes or from a file the scope lets through.
#include "framework/facilities/facilities.h"
#include "framework/facilities/fs_files.h"
#include "framework/facilities/fs_paths.h"
#include "framework/facilities/platform_library.h"
#include "framework/facilities/resources.h"

namespace morvane::framework {
namespace {

// Every command registered below is named by this prefix plus its own name, such as
// "plugin:image|size".
constexpr char kPrefix[] = "plugin:image|";

// Held in the resource table by id. Its pixels are tightly packed RGBA rows, width × 4 bytes each,
// fixed at construction.
class Image final : public Resource {
 public:
  Image(uint32_t width, uint32_t height, std::vector<uint8_t> rgba)
      : width(width), height(height), rgba(std::move(rgba)) {}
  const uint32_t width, height;
  const std::vector<uint8_t> rgba;
};

Result<std::shared_ptr<Image>> decode(const std::vector<uint8_t>& bytes) {
  auto library = platform_library();
  if (!library.ok()) return library.error();
  const PlatformLibrary& gdk = **library;
  GdkPixbufLoader* loader = gdk.pixbuf_loader_new();
  GError* error = nullptr;
  bool ok = gdk.pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error);
  // Close gets the error slot only when write left it empty, as GLib wants a GError** to point at
  // null. A failed write still fails the decode through `&& ok`.
  ok = gdk.pixbuf_loader_close(loader, ok ? &error : nullptr) && ok;
  GdkPixbuf* pixbuf = ok ? gdk.pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (!pixbuf) {
    // Without a GError, as when the loader ends with no image, the reason given is "not an image".
    std::string why = error ? error->message : "not an image";
    if (error) gdk.error_free(error);
    gdk.object_unref(loader);
    return CommandError{"the image cannot be read: " + why};
  }
  // Adds an alpha channel where the image lacks one, so each pixel below is four bytes. The result
  // is a new pixbuf, released after the copy.
  GdkPixbuf* with_alpha = gdk.pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
  const int width = gdk.pixbuf_get_width(with_alpha), height = gdk.pixbuf_get_height(with_alpha);
  const int stride = gdk.pixbuf_get_rowstride(with_alpha);
  const guchar* pixels = gdk.pixbuf_read_pixels(with_alpha);
  std::vector<uint8_t> rgba;
  rgba.reserve(size_t(width) * height * 4);
  // Rows may be padded, so only width × 4 bytes of each stride are copied: with width 3 and stride
  // 16, each row gives 12 bytes.
  for (int y = 0; y < height; ++y) rgba.insert(rgba.end(), pixels + y * stride, pixels + y * stride + width * 4);
  gdk.object_unref(with_alpha);
  // The loader's own pixbuf belongs to the loader and goes with it.
  gdk.object_unref(loader);
  return std::make_shared<Image>(width, height, std::move(rgba));
}

Result<std::vector<uint8_t>> byte_list(const Invocation& inv, std::string_view key) {
  // Raw bytes sent with the call take the place of the JSON list, whatever `key` names.
  if (inv.payload().is_raw_bytes) return inv.payload().bytes;
  const nlohmann::json* list = member(args_of(inv), key);
  if (!list || !list->is_array()) return invalid_arg(inv, key, "expected bytes");
  std::vector<uint8_t> bytes;
  bytes.reserve(list->size());
  for (const auto& v : *list) {
    // Each element must be an integer from 0 to 255; a single 256, -1 or 1.5 refuses the whole
    // list.
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 255) {
      return invalid_arg(inv, key, "expected byte values from 0 to 255");
    }
    bytes.push_back(static_cast<uint8_t>(v.get<int64_t>()));
  }
  return bytes;
}

Result<Reply> held(ResourceTable& resources, Result<std::shared_ptr<Image>> image) {
  if (!image.ok()) return image.error();
  // Replies with what the table's add gives for the new entry.
  return Reply::value(resources.add(*image));
}

Result<std::shared_ptr<Image>> image_arg(const Invocation& inv, const ResourceTable& resources) {
  auto rid = optional_int(inv, args_of(inv), "rid");
  if (!rid.ok()) return rid.error();
  // A missing or negative "rid" is refused here; the lookup itself is left to the table's get.
  if (!*rid || **rid < 0) return invalid_arg(inv, "rid", "a resource id is required");
  return resources.get<Image>(static_cast<uint64_t>(**rid));
}

}  // namespace

void register_image_facility(FacilityTable& table, std::shared_ptr<ResourceTable> resources,
                             std::shared_ptr<FsScope> scope) {
  table.add(std::string(kPrefix) + "new", answered_now([resources](const Invocation& inv) -> Result<Reply> {
              auto rgba = byte_list(inv, "rgba");
              if (!rgba.ok()) return rgba.error();
              auto width = optional_int(inv, args_of(inv), "width");
              auto height = optional_int(inv, args_of(inv), "height");
              if (!width.ok()) return width.error();
              if (!height.ok()) return height.error();
              // Width and height must both be given, from 1 to 65535, and the byte count must
              // match exactly: 2 × 3 needs 24. The product is taken in 64 bits, since 65535 ×
              // 65535 × 4 exceeds 32 bits.
              if (!*width || !*height || **width <= 0 || **height <= 0 || **width > 65535 || **height > 65535 ||
                  rgba->size() != uint64_t(**width) * uint64_t(**height) * 4) {
                return invalid_arg(inv, "rgba", "expected width × height × 4 bytes");
              }
              return held(*resources, std::make_shared<Image>(**width, **height, std::move(*rgba)));
            }));
  table.add(std::string(kPrefix) + "from_bytes", answered_now([resources](const Invocation& inv) -> Result<Reply> {
              auto bytes = byte_list(inv, "bytes");
              if (!bytes.ok()) return bytes.error();
              return held(*resources, decode(*bytes));
            }));
  table.add(std::string(kPrefix) + "from_path",
            answered_now([resources, scope](const Invocation& inv) -> Result<Reply> {
              // Reading an image is reading a file: the same scope as the file commands.
              auto path = scoped_path(inv, args_of(inv), nlohmann::json::object(), *scope, "");
              if (!path.ok()) return path.error();
              auto bytes = read_whole_file(*path);
              if (!bytes.ok()) return bytes.error();
              return held(*resources, decode(*bytes));
            }));
  table.add(std::string(kPrefix) + "rgba", answered_now([resources](const Invocation& inv) -> Result<Reply> {
              auto image = image_arg(inv, *resources);
              if (!image.ok()) return image.error();
              // The stored pixels go back as raw bytes, not as a JSON list.
              return Reply::raw((*image)->rgba);
            }));
  table.add(std::string(kPrefix) + "size", answered_now([resources](const Invocation& inv) -> Result<Reply> {
              auto image = image_arg(inv, *resources);
              if (!image.ok()) return image.error();
              return Reply::value({{"height", (*image)->height}, {"width", (*image)->width}});
            }));
}

}  // namespace morvane::framework
