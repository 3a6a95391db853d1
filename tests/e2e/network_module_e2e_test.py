#!/usr/bin/python3
"""The window loads the campaign server's code only when the store needs it.
A started window showing its library maps none of the network libraries nor
the network module; opening the store loads them and lists the server's
catalogue. A copy of the program with no module beside it, and then with a
module of another build, opens the store with the reason in place of the
catalogue and keeps running.

Usage: network_module_e2e_test.py PATH/TO/tavrune PATH/TO/tavrune-cli CONTENT_DIR STALE_MODULE [unittest arguments]
"""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tavrune_atspi import SessionTestCase, CampaignServer  # noqa: E402

TAVRUNE = None
CLI = None
CONTENT = None
STALE_MODULE = None
VAULT = "The Sunken Vault"
WAGER = "The Lamplighter's Wager"
STARTUP_TIMEOUT = 30
MODULE = "libtavrune_network.so"
# What only the store's network code needs (TLS comes through curl).
NETWORK_LIBRARIES = ("libcurl", "libzip", "libcrypto", "libssl", "libgnutls", "libcpp-httplib",
                     MODULE)


def network_libraries_mapped(pid):
    with open(f"/proc/{pid}/maps") as maps:
        files = {os.path.basename(line.split()[-1]) for line in maps if "/" in line}
    return sorted(name for name in files if name.startswith(NETWORK_LIBRARIES))


class NetworkModuleTest(SessionTestCase):
    def open_store(self, app):
        app.wait_for_node("push button", VAULT, timeout=STARTUP_TIMEOUT)
        app.press(app.wait_for_node("push button", "Campaign Store"))
        return app.wait_for_node("dialog", "Campaign store")

    def test_the_network_code_loads_when_the_store_opens(self):
        server = CampaignServer(CLI, os.path.join(CONTENT, "server"))
        self.addCleanup(server.stop)
        with tempfile.TemporaryDirectory() as documents:
            app = self.start(TAVRUNE, documents, extra_env={"TAVRUNE_CAMPAIGN_SERVER": server.url})
            app.wait_for_node("push button", VAULT, timeout=STARTUP_TIMEOUT)
            self.assertEqual(network_libraries_mapped(app.process.pid), [])

            store = self.open_store(app)
            app.wait_for(lambda: WAGER in app.texts(within=store), timeout=20,
                         describe="the server's catalogue in the store")
            mapped = network_libraries_mapped(app.process.pid)
            self.assertIn(MODULE, mapped)
            self.assertTrue(any(name.startswith("libcurl") for name in mapped), mapped)

    def test_a_missing_or_stale_module_is_shown_in_the_store(self):
        program_folder = os.path.dirname(TAVRUNE)
        with tempfile.TemporaryDirectory() as folder, tempfile.TemporaryDirectory() as documents:
            # The program alone, with its asset bundle (fonts included).
            program = shutil.copy(TAVRUNE, folder)
            os.symlink(os.path.join(program_folder, "assets"), os.path.join(folder, "assets"))
            app = self.start(program, documents)
            store = self.open_store(app)
            missing = ("The campaign store is unavailable: its network module "
                       f"{os.path.join(folder, MODULE)} is missing. Reinstall Tavrune to use the store.")
            app.wait_for(lambda: missing in app.texts(within=store), timeout=20,
                         describe="the missing module's notice")

            shutil.copy(STALE_MODULE, os.path.join(folder, MODULE))
            app.press(app.wait_for_node("push button", "Retry"))
            app.wait_for(lambda: any("belongs to another build (tavrune 0.0.0 stale;" in text
                                     for text in app.texts(within=store)),
                         timeout=20, describe="the stale module's notice")
            self.assertTrue(app.alive())


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    TAVRUNE = os.path.abspath(sys.argv.pop(1))
    CLI = os.path.abspath(sys.argv.pop(1))
    CONTENT = os.path.abspath(sys.argv.pop(1))
    STALE_MODULE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
