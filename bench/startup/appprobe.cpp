// The viewer exactly as `tolvane` starts it, ending as soon as its main window is first painted.
#include "app/startup.h"

int main(int argc, char **argv)
{
    return tolvane::runApplication(argc, argv);
}
