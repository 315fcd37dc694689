"""Options for every test of the project."""

import pytest


def pytest_addoption(parser):
    parser.addoption("--repeat", type=int, default=1, metavar="N",
                     help="run each selected test N times in a row, to find a test that fails at random")


@pytest.fixture
def _repeat_step(request):
    return request.param


def pytest_generate_tests(metafunc):
    repeat = metafunc.config.getoption("--repeat")
    if repeat > 1:
        metafunc.fixturenames.append("_repeat_step")
        metafunc.parametrize("_repeat_step", range(repeat), indirect=True, ids=lambda step: f"run{step + 1}")
