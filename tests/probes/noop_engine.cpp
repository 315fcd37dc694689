// Does nothing and exits: the engine of the launch-overhead benchmark.
int wmain() {
    return 0;
}
