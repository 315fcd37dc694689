"""The one place that picks the Qt binding: PySide6 on players' machines, PySide2 where only that
is packaged (Debian 12). Without either, stand-ins let the other modules load, so that the
launcher can still tell the player what to install."""

from __future__ import annotations


class _NoQt:
    """Stands in for the Qt modules where no binding is installed, so that the window's module
    still loads (its classes then derive from object) and the launcher can say what to do."""

    def __getattr__(self, name):
        return _NoQt()

    def __call__(self, *args, **kwargs):
        return _NoQt()

    def __mro_entries__(self, bases):
        return (object,)


try:
    from PySide6 import QtCore, QtGui, QtWidgets
except ImportError:  # pragma: no cover - depends on the machine
    try:
        from PySide2 import QtCore, QtGui, QtWidgets
    except ImportError:
        QtCore = QtGui = QtWidgets = _NoQt()
HAVE_QT = not isinstance(QtWidgets, _NoQt)


def run_modal(runner) -> int:
    """exec() where the binding has it (PySide6), exec_() otherwise (PySide2)."""
    return runner.exec() if hasattr(runner, "exec") else runner.exec_()


def qt_network():
    """Qt's network module of the binding chosen above, loaded only when it is needed."""
    import importlib

    return importlib.import_module(QtCore.__name__.rpartition(".")[0] + ".QtNetwork")
