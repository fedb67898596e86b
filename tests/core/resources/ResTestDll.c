/* A resource DLL for the resource loader tests; its code only gives the linker something to link. */
int KivResTestDllVersion(void) { return 1; }
