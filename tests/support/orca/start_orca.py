# Starts Debian's Orca as a user would have it, with three differences the
# tests need: its settings live in the folder given (never the user's), and
# it speaks through heard_speech (beside this file) instead of
# speech-dispatcher. Given a file, its debug log, at the level that names
# every utterance and every event, is written there line by line (which
# slows Orca down: each event's details are asked of the program).
#
#   start_orca.py SETTINGS_FOLDER [DEBUG_LOG]
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from orca import debug

if len(sys.argv) > 2:
    debug.debugLevel = debug.LEVEL_INFO
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(sys.argv[2], "w", buffering=1, encoding="utf-8")

from orca import orca

manager = orca.getSettingsManager()
manager.activate(sys.argv[1], {
    "speechServerFactory": "heard_speech",
    "speechFactoryModules": ["heard_speech"],
    # No braille display, no sounds; keys are not echoed, so what is heard
    # after a key is what the program made Orca say.
    "enableBraille": False,
    "enableSound": False,
    "enableKeyEcho": False,
})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
