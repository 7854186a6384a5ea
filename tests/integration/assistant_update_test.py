#!/usr/bin/env python3
"""End-to-end tests of the assistant, chat, maker-service and update commands of `morvane --console`:
python3 assistant_update_test.py <morvane> [TestCase ...].

The peers are loopback fakes (fake_peers.py) that a test build is pointed at through its test seams:
MORVANE_TEST_OLLAMA_URL for the language-model server; MORVANE_TEST_CONNECT_TO and
MORVANE_TEST_CA_FILE for the maker's hosts, which keep their names and certificate check;
MORVANE_TEST_UPDATE_PUBKEY, MORVANE_TEST_INSTALLER_KIND and MORVANE_TEST_INSTALL_LOG for updates.
"""

import hashlib
import json
import os
import shutil
import socket
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # no cache files in the source tree
from console_driver import BUILT_WITH_SEAMS, Console, needs_seams, run_scenarios  # noqa: E402
from fake_peers import Reply, ScriptedServer, Signer, TestCa  # noqa: E402

MORVANE = None
LOCKED = "Datenbank ist gesperrt. Bitte zuerst entsperren."
PASSWORD = "Sommer2024"
OTHER_PASSWORD = "Winter2025"
TAGS = '{"models":[{"name":"gemma4:e4b","size":1}]}'


def closed_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read_text(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def wait_for(predicate, seconds=60):
    deadline = time.monotonic() + seconds
    while not predicate():
        if time.monotonic() > deadline:
            raise AssertionError("gave up waiting")
        time.sleep(0.02)


class ConsoleCase(unittest.TestCase):
    def start(self, **kwargs):
        console = Console(MORVANE, **kwargs)
        self.addCleanup(console.close)
        return console

    def peer(self, ca=None):
        server = ScriptedServer(ca)
        self.addCleanup(server.close)
        return server

    def start_with_service(self, **env):
        ca = TestCa(self.make_folder())
        service = self.peer(ca)
        c = self.start(env=dict({"MORVANE_TEST_CONNECT_TO": service.connect_to(), "MORVANE_TEST_CA_FILE": ca.ca_file},
                                **env))
        return c, service, ca

    def make_folder(self):
        folder = tempfile.mkdtemp(prefix="morvane-ca-")
        self.addCleanup(shutil.rmtree, folder, True)
        return folder

    def assertEventsBeforeReply(self, console, event, request_id):
        """Every `event` line stands before the reply to `request_id`; returns their payloads."""
        with console.changed:
            lines = list(console.lines)
        reply_at = next(i for i, line in enumerate(lines) if line.startswith('{"id":%d,' % request_id))
        positions = [i for i, line in enumerate(lines) if line.startswith('{"event":"%s"' % event)]
        self.assertTrue(all(i < reply_at for i in positions), "an event came after the reply")
        return [json.loads(lines[i])["payload"] for i in positions]


class Assistant(ConsoleCase):
    @needs_seams
    def test_status_question_statement_and_model_download(self):
        ollama = self.peer()
        c = self.start(env={"MORVANE_TEST_OLLAMA_URL": ollama.base_url})

        ollama.script("/api/tags", Reply(200, TAGS))
        self.assertEqual(c.call("ai_status").raw, '{"modelReady":true,"online":true}')

        ollama.script("/api/generate", Reply(200, json.dumps({"response": "  Du hast 12,50 € ausgegeben.\n"})))
        self.assertEqual(c.ok("ai_analyze", {"question": "Wie viel?", "context": "ausgaben: 12.5", "lang": "en"}),
                         "Du hast 12,50 € ausgegeben.")
        sent = json.loads(ollama.received("/api/generate")[-1]["body"])
        self.assertEqual(sent["prompt"], "=== CONTEXT (your data) ===\nausgaben: 12.5\n\n=== QUESTION ===\nWie viel?"
                                         "\n\n=== ANSWER ===")
        self.assertTrue(sent["system"].startswith("You are Zibo"))
        self.assertIn("invalid args `question` for command `ai_analyze`", c.err("ai_analyze", {"context": "c"}))

        rows = '```json\n[{"date":"2024-03-01","desc":"Miete  März","amount":850,"type":"out"}]\n```'
        ollama.script("/api/generate", Reply(200, json.dumps({"response": rows})))
        self.assertEqual(c.call("pdf_parse_llm", {"text": "Kontoauszug März"}).raw,
                         '{"items":[{"date":"2024-03-01","desc":"Miete März","amount":850.0,"type":"out",'
                         '"raw":"LLM-extrahiert"}],"saldo":"unknown","skipped":{"pending":0,"zero":0},'
                         '"accounts":[],"account_key":""}')
        self.assertNotIn("system", json.loads(ollama.received("/api/generate")[-1]["body"]))
        ollama.script("/api/generate", Reply(404, '{"error":"model not found"}'))
        self.assertEqual(c.err("ai_analyze", {"question": "q", "context": "c"}), "ai_model_missing")
        self.assertEqual(c.err("pdf_parse_llm", {"text": "t"}), "ai_model_missing")

        ollama.script("/api/pull", Reply(200, chunks=['{"status":"pulling manifest"}\n{"status":"down',
                                                      'loading","completed":10,"total":100}\n',
                                                      '{"status":"success"}\n'],
                                         between_chunks=0.05, content_type="application/x-ndjson"))
        request_id = c.send({"cmd": "ollama_pull_model"})
        self.assertEqual(c.wait_reply(request_id, "ollama_pull_model").value, "ok")
        self.assertEqual(self.assertEventsBeforeReply(c, "ollama-pull-progress", request_id),
                         [{"completed": 0, "status": "pulling manifest", "total": 0},
                          {"completed": 10, "status": "downloading", "total": 100},
                          {"completed": 0, "status": "success", "total": 0}])
        self.assertEqual(c.finish(), 0)

    @needs_seams
    def test_a_stopped_server(self):
        c = self.start(env={"MORVANE_TEST_OLLAMA_URL": "http://127.0.0.1:%d" % closed_port()})
        self.assertEqual(c.call("ai_status").raw, '{"modelReady":false,"online":false}')
        error = c.err("ai_analyze", {"question": "q", "context": "c"})
        self.assertTrue(error.startswith("UNKNOWN — Ollama nicht erreichbar (") and error.endswith("). Läuft Ollama?"))
        self.assertTrue(c.err("pdf_parse_llm", {"text": "t"}).startswith("Ollama nicht erreichbar: "))
        self.assertEqual(c.err("ollama_pull_model"), "ollama_not_installed")
        self.assertEqual(c.finish(), 0)

    def test_start_runs_ollama_serve_from_the_path(self):
        c = self.start()
        self.assertEqual(c.err("ollama_start"), "ollama_not_installed")
        marker = os.path.join(c.root, "ollama-args")
        stand_in = os.path.join(c.bin, "ollama")
        with open(stand_in, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s|' \"$@\" > '%s.tmp'\nmv '%s.tmp' '%s'\n" % (marker, marker, marker))
        os.chmod(stand_in, 0o755)
        self.assertEqual(c.ok("ollama_start"), "ok")
        wait_for(lambda: os.path.exists(marker))
        with open(marker) as f:
            self.assertEqual(f.read(), "serve|")
        self.assertEqual(c.finish(), 0)


class SeamsOfThisBuild(ConsoleCase):
    """The test seams are in exactly the builds made with them: a program without them says nothing of
    a test build and reads none of their variables."""

    def test_the_start_line_and_a_seam_variable(self):
        ollama = self.peer()
        ollama.script("/api/tags", Reply(200, TAGS))
        c = self.start(env={"MORVANE_TEST_OLLAMA_URL": ollama.base_url})
        reply = c.call("ai_status").raw
        log = c.ok("log_get", {})
        self.assertEqual(c.finish(), 0)
        if BUILT_WITH_SEAMS:
            self.assertIn("[INFO] [app] Morvane started (test build)\n", log + "\n")
            self.assertEqual(reply, '{"modelReady":true,"online":true}')
            self.assertEqual(len(ollama.received("/api/tags")), 1)
        else:
            self.assertIn("[INFO] [app] Morvane started\n", log + "\n")
            self.assertNotIn("test build", log)
            self.assertEqual(ollama.received(), [])


class Chat(ConsoleCase):
    def test_history_is_kept_listed_and_cleared(self):
        c = self.start()
        for command, args in (("chat_get_all", {}), ("chat_clear", {}), ("chat_save", {"question": "q", "answer": "a"})):
            self.assertEqual(c.err(command, args), LOCKED)
        c.ok("db_setup", {"password": PASSWORD})
        self.assertEqual(c.call("chat_get_all").raw, "[]")
        self.assertIn("invalid args `answer` for command `chat_save`", c.err("chat_save", {"question": "q"}))
        first = c.call("chat_save", {"question": "Wie viel?", "answer": " 12 € \n"})
        self.assertRegex(first.raw, r'^\{"id":1,"timestamp":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?'
                                    r'\+00:00","question":"Wie viel\?","answer":" 12 € \\n"\}$')
        c.ok("chat_save", {"question": "", "answer": ""})
        self.assertEqual([e["id"] for e in c.ok("chat_get_all")], [2, 1])
        self.assertEqual(c.call("chat_clear").raw, "null")
        self.assertEqual(c.ok("chat_get_all"), [])
        self.assertEqual(c.ok("chat_save", {"question": "q", "answer": "a"})["id"], 3)
        self.assertEqual(c.finish(), 0)


@needs_seams
class MakerService(ConsoleCase):
    def test_feedback_and_notice(self):
        c, service, _ = self.start_with_service()
        service.script("/v1/feedback", Reply(204))
        self.assertIs(c.ok("api_send_feedback", {"email": "a@b.c", "subject": "Hallo", "message": "Gut.",
                                                 "category": None}), True)
        request = service.received("/v1/feedback")[0]
        self.assertEqual(request["headers"]["Host"], "api.morvane.app")
        body = json.loads(request["body"])
        self.assertEqual(list(body), ["app_version", "arch", "category", "device_id", "email", "message", "os",
                                      "screenshot", "subject"])
        self.assertEqual((body["os"], body["arch"], body["category"], body["screenshot"]),
                         ("linux", "x86_64", "general", ""))
        self.assertEqual(body["device_id"], c.ok("api_device_id")[:16])
        service.script("/v1/feedback", Reply(500, '{"error":"x"}'))
        self.assertEqual(c.err("api_send_feedback", {"email": "e", "subject": "s", "message": "m"}),
                         "server_error:500 Internal Server Error")

        service.script("/v1/update/check", Reply(404, '{"latest":"1.1.0","b":[1.5]}'))
        self.assertEqual(c.call("api_check_update").raw, '{"b":[1.5],"latest":"1.1.0"}')
        self.assertEqual(service.received("/v1/update/check")[0]["target"],
                         "/v1/update/check?version=1.0.3&os=linux&arch=x86_64")
        service.script("/v1/update/check", Reply(200, "<html>", content_type="text/html"))
        self.assertTrue(c.err("api_check_update").startswith("parse_error:"))
        self.assertEqual(c.finish(), 0)

    def test_an_unpackaged_build_offers_a_download(self):
        c, service, _ = self.start_with_service()
        service.script("/v1/update/check", Reply(200, '{"latest":"1.1.0","mode":"install"}'))
        self.assertEqual(c.call("update_check", {"lang": "en"}).raw, '{"latest":"1.1.0","mode":"download"}')
        self.assertEqual(service.received("/v1/update/manifest"), [])
        self.assertEqual(c.err("update_download"), "update_none")
        self.assertEqual(c.err("update_install"), "update_none")
        self.assertEqual(c.finish(), 0)


@needs_seams
class Updates(ConsoleCase):
    PACKAGE = bytes(range(256)) * 4000
    URL = "https://morvane.app/releases/Morvane-1.1.0.AppImage"

    def start_packaged(self):
        self.signer = Signer()
        self.install_log = os.path.join(self.make_folder(), "install.log")
        c, service, ca = self.start_with_service(MORVANE_TEST_UPDATE_PUBKEY=self.signer.public_key,
                                                 MORVANE_TEST_INSTALLER_KIND="appimage",
                                                 MORVANE_TEST_INSTALL_LOG=self.install_log)
        service.script("/releases/Morvane-1.1.0.AppImage", Reply(200, self.PACKAGE,
                                                                 content_type="application/octet-stream"))
        return c, service

    def offer(self, service, url=None, signature=None, version="1.1.0"):
        service.script("/v1/update/manifest", Reply(200, json.dumps({
            "version": version, "notes": "Neu", "pub_date": "2026-01-02T03:04:05Z",
            "platforms": {"linux-x86_64": {"url": url or self.URL,
                                           "signature": signature or self.signer.sign(self.PACKAGE)}}})))

    def download(self, c):
        request_id = c.send({"cmd": "update_download"})
        return request_id, c.wait_reply(request_id, "update_download")

    def test_check_and_download(self):
        c, service = self.start_packaged()
        service.script("/v1/update/check", Reply(200, '{"latest":"1.0.3"}'))
        service.script("/v1/update/manifest", Reply(500, "{}"))
        self.assertEqual(c.ok("update_check"), {"latest": "1.0.3", "mode": "download"})
        self.offer(service, version="1.0.3")
        self.assertEqual(c.call("update_check").raw, '{"available":false,"mode":"install"}')
        self.offer(service)
        self.assertEqual(c.call("update_check", {"lang": " EN "}).raw,
                         '{"available":true,"download_url":null,"latest_version":"1.1.0","mode":"install",'
                         '"release_notes":"Neu"}')
        self.assertEqual(service.received("/v1/update/manifest")[-1]["target"],
                         "/v1/update/manifest?os=linux&arch=x86_64&bundle=appimage&current_version=1.0.3"
                         "&channel=stable&lang=en")

        request_id, reply = self.download(c)
        self.assertEqual(reply.raw, "null")
        events = self.assertEventsBeforeReply(c, "update-progress", request_id)
        self.assertEqual(events[-1], {"downloaded": len(self.PACKAGE), "total": len(self.PACKAGE)})
        self.assertEqual([e["downloaded"] for e in events], sorted(e["downloaded"] for e in events))

        for url in ("http://morvane.app/p", "https://downloads.morvane.app/p", "https://morvane.app:8443/p"):
            self.offer(service, url=url)
            c.ok("update_check")
            self.assertEqual(c.err("update_download"), "update_bad_source", url)
        self.offer(service, signature=Signer().sign(self.PACKAGE))
        c.ok("update_check")
        self.assertEqual(c.err("update_download"), "update_signature")
        self.offer(service, signature="not a signature")
        c.ok("update_check")
        self.assertEqual(c.err("update_download"), "update_signature")
        self.offer(service, url="https://morvane.app/missing")
        service.script("/missing", Reply(404, "no"))
        c.ok("update_check")
        self.assertEqual(c.err("update_download"), "update_download:the package request answered 404 Not Found")
        self.assertEqual(c.err("update_install"), "update_not_downloaded")
        self.assertEqual(c.finish(), 0)

        log = read_text(os.path.join(c.data_dir(), "morvane.log"))
        for line in ("[INFO] [update] Manifest-Prüfung fehlgeschlagen, Rückfall auf Hinweis: ",
                     "[INFO] [update] Update 1.1.0 heruntergeladen und Signatur geprüft\n",
                     "[INFO] [update] Update abgelehnt, Quelle nicht erlaubt: https://morvane.app:8443/p\n",
                     "[INFO] [update] Update-Download fehlgeschlagen: update_signature\n"):
            self.assertIn(line, log)

    def test_install_copies_every_profile_database_first(self):
        c, service = self.start_packaged()
        c.ok("db_setup", {"password": PASSWORD})
        c.ok("profiles_create", {"name": "Bert", "password": OTHER_PASSWORD, "color": "#f00"})
        data = c.data_dir()
        backups = os.path.join(data, "backups")
        os.makedirs(backups, exist_ok=True)
        old = ["Morvane-backup-2020-01-0%d_000000-preupdate.sqlite" % day for day in (1, 2, 3)]
        for name in old + ["Morvane-backup-2019-01-01_000000-manual.sqlite"]:
            open(os.path.join(backups, name), "w").close()
        self.offer(service)
        c.ok("update_check")
        self.assertIsNone(c.ok("update_download"))
        self.assertEqual(c.ok("db_status"), "unlocked")

        c.send({"cmd": "update_install"})
        wait_for(lambda: os.path.exists(self.install_log) and "restart" in read_text(self.install_log))
        with open(self.install_log) as f:
            self.assertEqual(f.read(), "install %s 1.1.0\nrestart\n" % hashlib.sha256(self.PACKAGE).hexdigest())
        self.assertEqual(c.ok("db_status"), "locked")
        self.assertEqual(c.err("chat_get_all"), LOCKED)

        first = sorted(n for n in os.listdir(backups) if os.path.isfile(os.path.join(backups, n)))
        new = [n for n in first if n.endswith("-preupdate.sqlite") and n not in old]
        self.assertEqual(len(new), 1)
        self.assertEqual(first, sorted(new + [old[2], "Morvane-backup-2019-01-01_000000-manual.sqlite"]))
        with open(os.path.join(data, "finanz.sqlite"), "rb") as a, open(os.path.join(backups, new[0]), "rb") as b:
            self.assertEqual(a.read(), b.read())
        self.assertEqual(os.listdir(os.path.join(backups, "finanz_p2")), new)
        log = read_text(os.path.join(data, "morvane.log"))
        self.assertIn("[INFO] [update] Sicherung vor Update 1.1.0 angelegt (2 Profil(e)), Installation startet\n", log)
        self.assertEqual(c.finish(), 0)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: assistant_update_test.py <morvane> [TestCase ...]")
    MORVANE = os.path.abspath(sys.argv[1])
    run_scenarios(sys.argv)
