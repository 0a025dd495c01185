// Palmcrest: the program's entry point hands over to the application object.
int main() { return 0; }
