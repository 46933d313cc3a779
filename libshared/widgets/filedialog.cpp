/*
 * Sends each file choice either to the matching QFileDialog static call or, when
 * MessageBox::testMode() is on, to a queue of answers in one mutex-guarded State. answerNext()
 * appends to that queue. Each dialog call takes the front entry and records its kind, caption,
 * folder and filter, which tests read back with asked() and reset with clear(). All four kinds
 * share one queue, so answers must be queued in the order the dialogs will come.
 */
#include "filedialog.h"

#include "messagebox.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

struct State {
    QMutex mutex;
    QList<QStringList> answers;
    QList<FileDialog::Asked> asked;
};

State& state()
{
    // A function-local static, built on first use, so the queue exists whichever function touches
    // it first.
    static State s;
    return s;
}

// In a test run: records the question and hands out the queued answer.
QStringList answerFromQueue(FileDialog::Kind kind, const QString& caption, const QString& dir, const QString& filter)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.answers.isEmpty())
        qFatal("File dialog without a queued answer: \"%s\"", qUtf8Printable(caption));
    FileDialog::Asked asked;
    asked.kind = kind;
    asked.caption = caption;
    asked.dir = dir;
    asked.filter = filter;
    s.asked << asked;
    return s.answers.takeFirst();
}

QString first(const QStringList& paths)
{
    // An empty list gives an empty path, the same as a cancelled dialog. For a list of several
    // paths, only the first is used.
    return paths.isEmpty() ? QString() : paths.first();
}

} // namespace

QString FileDialog::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                                    QString* selectedFilter, QFileDialog::Options options)
{
    if (MessageBox::testMode())
        return first(answerFromQueue(OpenFile, caption, dir, filter));
    return QFileDialog::getOpenFileName(parent, caption, dir, filter, selectedFilter, options);
}

QStringList FileDialog::getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                         const QString& filter, QString* selectedFilter, QFileDialog::Options options)
{
    if (MessageBox::testMode()) {
        QStringList paths = answerFromQueue(OpenFiles, caption, dir, filter);
        // Empty entries are dropped, so a single empty path yields an empty list, as a cancelled
        // multi-file dialog does.
        paths.removeAll(QString());
        return paths;
    }
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter, selectedFilter, options);
}

QString FileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                                    QString* selectedFilter, QFileDialog::Options options)
{
    if (MessageBox::testMode())
        return first(answerFromQueue(SaveFile, caption, dir, filter));
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter, options);
}

QString FileDialog::getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir,
                                         QFileDialog::Options options)
{
    if (MessageBox::testMode())
        return first(answerFromQueue(Directory, caption, dir, QString()));
    return QFileDialog::getExistingDirectory(parent, caption, dir, options);
}

void FileDialog::answerNext(const QString& path)
{
    answerNext(QStringList{path});
}

void FileDialog::answerNext(const QStringList& paths)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.answers << paths;
}

int FileDialog::pendingAnswers()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return s.answers.size();
}

QList<FileDialog::Asked> FileDialog::asked()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return s.asked;
}

void FileDialog::clear()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.answers.clear();
    s.asked.clear();
}
