# A speech server for Orca that speaks nothing and writes down, one JSON
# line each, what Orca hands a speech synthesizer: the words of every
# utterance, and every time Orca stops what is being said (a key pressed).
# The tests read the file named by OMBREL_ORCA_SPEECH as they go.
import json
import os
import time

from orca import speechserver


def _write(record):
    path = os.environ.get("OMBREL_ORCA_SPEECH")
    if not path:
        return
    record["at"] = time.time()
    with open(path, "a", encoding="utf-8") as out:
        out.write(json.dumps(record, ensure_ascii=False) + "\n")


class SpeechServer(speechserver.SpeechServer):
    _server = None

    @staticmethod
    def getFactoryName():
        return "Heard"

    @staticmethod
    def getSpeechServers():
        return [SpeechServer.getSpeechServer()]

    @staticmethod
    def getSpeechServer(info=None):
        if SpeechServer._server is None:
            SpeechServer._server = SpeechServer()
        return SpeechServer._server

    @staticmethod
    def shutdownActiveServers():
        pass

    def getInfo(self):
        return ["Heard", "heard"]

    def getVoiceFamilies(self):
        return []

    def speak(self, text=None, acss=None, interrupt=True):
        if text:
            _write({"said": text})

    def speakCharacter(self, character, acss=None):
        _write({"said": character})

    def speakKeyEvent(self, event, acss=None):
        pass

    def sayAll(self, utteranceIterator, progressCallback):
        for context, acss in utteranceIterator:
            _write({"said": context.utterance})

    def stop(self):
        _write({"stopped": True})

    def shutdown(self):
        pass

    def reset(self, text=None, acss=None):
        pass
