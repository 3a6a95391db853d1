#!/usr/bin/python3
"""The campaign library and store of the real window against a local
development campaign server (tavrune-cli serve), driven through the
accessibility bus under Xvfb: open the store, install a sample campaign, find
it in the library, uninstall it; quit at once while a download and a
re-installation wait on a server that never answers; the library's chapter
badge of the shipped campaign, the same from any working folder.

Usage: campaign_screens_e2e_test.py PATH/TO/tavrune PATH/TO/tavrune-cli CONTENT_DIR [unittest arguments]
"""

import http.server
import json
import os
import socket
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavrune_atspi import SessionTestCase, CampaignServer  # noqa: E402

TAVRUNE = None
CLI = None
CONTENT = None
WAGER = "The Lamplighter's Wager"


class StalledServer:
    """A catalogue on 127.0.0.1 whose packages are on a socket that takes
    every connection and never answers."""

    def __init__(self, entries):
        self.silent = socket.socket()
        self.silent.bind(("127.0.0.1", 0))
        self.silent.listen(16)
        silent_url = "http://127.0.0.1:%d" % self.silent.getsockname()[1]
        body = json.dumps([dict(entry, download_url=silent_url + "/" + entry["id"] + ".zip")
                           for entry in entries]).encode()

        class Catalogue(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(200 if self.path == "/api/campaigns" else 404)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Catalogue)
        self.url = "http://127.0.0.1:%d" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        self.silent.close()


class CampaignScreensTest(SessionTestCase):
    def launch(self, documents, server, cwd=None):
        # The server chip's production address is the local server.
        return self.start(TAVRUNE, documents, extra_env={"TAVRUNE_CAMPAIGN_SERVER": server.url},
                          cwd=cwd)

    def find_described(self, app, role, name, description):
        return app.wait_for(
            lambda: next((node for node in app.find_all(role, name)
                          if node.description == description), None),
            describe=f'{role} "{name}" for {description}')

    def tap_beside_the_sheet(self, app):
        """A real click on the dimmed barrier left of the sheet (720 wide, centred)."""
        import pyatspi
        frame = app.find("frame", "Tavrune: Interactive Non-Fiction")
        extents = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        app.xdotool("mousemove", "--sync", str(extents.x + 40), str(extents.y + extents.height // 2),
                    "click", "1")

    def test_install_see_in_library_and_uninstall(self):
        server = CampaignServer(CLI, os.path.join(CONTENT, "server"))
        self.addCleanup(server.stop)
        with tempfile.TemporaryDirectory() as documents:
            app = self.launch(documents, server)
            installed = os.path.join(documents, "Tavrune", "campaigns", "lamplighters_wager")

            # The library lists the shipped campaign; the store lists the server's two.
            app.wait_for_node("push button", "The Sunken Vault")
            app.press(app.wait_for_node("push button", "Campaign Store"))
            chip = app.wait_for_node("push button", server.url.replace("http://", ""))
            self.assertEqual(chip.description, "Production campaign server")
            install = self.find_described(app, "push button", "Install", WAGER)
            self.find_described(app, "push button", "Install", "The Fogbound Ferry")

            # Installing closes the store; the library shows the campaign.
            app.press(install)
            app.wait_gone("push button", server.url.replace("http://", ""))
            app.wait_for_node("push button", WAGER)
            self.assertTrue(os.path.isfile(os.path.join(installed, "campaign.json")))
            self.assertTrue(os.path.isfile(os.path.join(installed, "chapter_01", "story.json")))

            # The store now knows it is installed.
            app.press(app.find("push button", "Campaign Store"))
            self.find_described(app, "push button", "Installed", WAGER)
            self.tap_beside_the_sheet(app)
            app.wait_gone("push button", server.url.replace("http://", ""))

            # Uninstall asks first; the campaign goes from disk and library.
            app.press(self.find_described(app, "push button", "Uninstall", WAGER))
            dialog = app.wait_for(lambda: app.find("dialog"), describe="the uninstall dialog")
            self.assertIn(f'uninstall "{WAGER}"?', " ".join(app.texts(within=dialog)))
            app.press(app.find("push button", "Uninstall", within=dialog))
            app.wait_gone("push button", WAGER)
            self.assertFalse(os.path.exists(installed))
            app.wait_for_node("push button", "The Sunken Vault")

    def test_quits_at_once_while_downloads_stall(self):
        """An installation from the store and the silent re-installation of the
        shipped campaign (the catalogue names another version of it) both wait
        on a server that never answers: the window still ends at once when
        asked to, writing nothing of either."""
        server = StalledServer([
            {"id": "sunken_vault", "slug": "sunken_vault", "title": "The Sunken Vault",
             "version": "20991231.2359"},
            {"id": "lamplighters_wager", "slug": "lamplighters_wager", "title": WAGER},
        ])
        self.addCleanup(server.stop)
        with tempfile.TemporaryDirectory() as documents:
            app = self.launch(documents, server)
            app.wait_for_node("push button", "The Sunken Vault")
            app.press(app.wait_for_node("push button", "Campaign Store"))
            app.press(self.find_described(app, "push button", "Install", WAGER))
            self.find_described(app, "push button", "Installing...", WAGER)
            # Not ended within the harness's few seconds, it would be killed.
            self.assertEqual(app.quit(), 0)
            campaigns = os.path.join(documents, "Tavrune", "campaigns")
            self.assertEqual(os.listdir(campaigns) if os.path.isdir(campaigns) else [], [])

    def test_shipped_chapters_do_not_depend_on_the_working_folder(self):
        """The Sunken Vault ships its three chapters in the bundle beside the
        program: the badge says so whether the window starts in the project
        folder (as scripts/run does) or anywhere else."""
        project = os.path.dirname(CONTENT)
        with tempfile.TemporaryDirectory() as elsewhere:
            for cwd in (project, elsewhere):
                with self.subTest(cwd=cwd), tempfile.TemporaryDirectory() as documents:
                    app = self.session.launch(TAVRUNE, documents, cwd=cwd)
                    try:
                        card = app.wait_for_node("push button", "The Sunken Vault")
                        app.wait_for(lambda: "3 of 3 Chapters" in app.texts(within=card),
                                     describe="the badge \"3 of 3 Chapters\"")
                    finally:
                        app.quit()


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    TAVRUNE = os.path.abspath(sys.argv.pop(1))
    CLI = os.path.abspath(sys.argv.pop(1))
    CONTENT = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
