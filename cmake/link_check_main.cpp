// The entry point of the link checks: never run, only linked, so that every reference the
// objects of one layer make must be met by that layer and the layers below it.
int main() { return 0; }
