// Linked into the probe programs: the end of a start-up as the user sees it, the first paint of
// the first window shown. Installed when the application object is made; once that paint and its
// flush to the screen are over, the program writes "painted" on its standard output and ends at
// once, without tearing anything down.
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            // The window itself or the first widget in it: a window covered by its children gets
            // no paint of its own.
            if (qobject_cast<QWidget *>(watched)) {
                m_seen = true;
                // Queued, so that it runs after the whole window is painted and flushed.
                QMetaObject::invokeMethod(
                    this,
                    [] {
                        std::fputs("painted\n", stdout);
                        std::fflush(stdout);
                        std::_Exit(0);
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    bool m_seen = false;
};

void watchFirstPaint()
{
    qApp->installEventFilter(new FirstPaint);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchFirstPaint)
