"""LibreOffice started headless with a private profile and reached through
python3-uno, for the scripts that time the same work in it (Debian's
libreoffice-calc-nogui and python3-uno; run them with /usr/bin/python3)."""
import contextlib
import os
import shutil
import subprocess
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue


def url(path):
    return uno.systemPathToFileUrl(os.path.abspath(path))


def hidden():
    """The load arguments of a document without a window."""
    value = PropertyValue()
    value.Name, value.Value = "Hidden", True
    return (value,)


@contextlib.contextmanager
def running_office(name):
    """Yields the desktop of a LibreOffice of its own, ended afterwards."""
    profile = tempfile.mkdtemp(prefix=name + "_")
    pipe = "%s_%d" % (name, os.getpid())
    office = subprocess.Popen(["soffice", "--headless", "--norestore", "--nologo",
                               "-env:UserInstallation=" + url(profile),
                               "--accept=pipe,name=%s;urp;" % pipe])
    desktop = None
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        context = None
        for _ in range(600):
            try:
                context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                time.sleep(0.5)
        if context is None:
            raise RuntimeError("LibreOffice did not start")
        desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        yield desktop
    finally:
        try:
            if desktop is not None:
                desktop.terminate()
        except Exception:
            pass
        try:
            office.wait(timeout=30)
        except subprocess.TimeoutExpired:
            office.kill()
        shutil.rmtree(profile, ignore_errors=True)
