// The least program there is: started, it returns at once. The session
// benchmark spawns it to learn what starting any program costs here.
int main() { return 0; }
