// Stand-ins for the programs outside the collection that the menu and the
// colour tester start by name.
#pragma once

#include <console>

// "return": leaves the collection, back to the shell.
void run_return(console::Console& con);
// "eraser" and "zilwok": one screen saying the program is not on this disk,
// then back to the menu after a key.
void run_eraser(console::Console& con);
void run_zilwok(console::Console& con);
