// The viewer exactly as `tolvane` starts it, ending as soon as its main window is first painted.
#include "app/startup.h"
#include "bench/startup/firstpaint.h"

namespace {
void watchFirstPaint()
{
    tolvane::bench::watchFirstPaint();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchFirstPaint)

int main(int argc, char **argv)
{
    return tolvane::runApplication(argc, argv);
}
