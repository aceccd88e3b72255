// Entry point of the game; grows with the engine.
int main() { return 0; }
