#pragma once

#include <QFileDialog>
#include <QList>
#include <QString>
#include <QStringList>

// Every file or folder choice of the GUI programs goes through this class. In a test run
// (see MessageBox::testMode) no dialog is shown: the test queues the chosen paths in advance
// (an empty path stands for a cancelled dialog) and reads back what was asked; a dialog
// without a queued answer ends the test run at once instead of waiting.
class FileDialog
{
public:
    enum Kind { OpenFile, OpenFiles, SaveFile, Directory };

    struct Asked {
        Kind kind = OpenFile;
        QString caption;
        QString dir;
        QString filter;
    };

    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir = QString(),
                                   const QString& filter = QString(), QString* selectedFilter = nullptr,
                                   QFileDialog::Options options = QFileDialog::Options());
    static QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir = QString(),
                                        const QString& filter = QString(), QString* selectedFilter = nullptr,
                                        QFileDialog::Options options = QFileDialog::Options());
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir = QString(),
                                   const QString& filter = QString(), QString* selectedFilter = nullptr,
                                   QFileDialog::Options options = QFileDialog::Options());
    static QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir = QString(),
                                        QFileDialog::Options options = QFileDialog::ShowDirsOnly);

    // --- for tests ---
    // Queues the answer to the next dialog: a path, several paths, or "" for a cancel.
    static void answerNext(const QString& path);
    static void answerNext(const QStringList& paths);
    static int pendingAnswers();
    static QList<Asked> asked();
    static void clear();
};
