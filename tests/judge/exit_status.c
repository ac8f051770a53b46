/* Fails: exits with status 3 (and is C, built by gcc). */
int main(void) { return 3; }
