#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class ImportSession;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The frame both import dialogs share: the output folder (edit, "Выбрать", kept in
// "settings.ini" under the dialog's key), "Стоп", the log view, and the binding to the
// import procedure, whose log lines go to the log view and whose runs lock the controls.
class ImportRunDialog : public QDialog
{
    Q_OBJECT

public:
    bool isRunning() const;

    QLineEdit* outputEdit;
    QPushButton* browseButton;
    QPushButton* stopButton;
    QPlainTextEdit* logView;

public slots:
    void browseOutputFolder();
    // Escape and the window's close button. A run that closeQuestion applies to is stopped
    // first, after the user agreed; the dialog closes once it has come to its end.
    void reject() override;

protected:
    // outputKey: the settings key of the output folder.
    ImportRunDialog(const QString& outputKey, QWidget* parent);
    ~ImportRunDialog() override;

    // The row "Путь для выгрузки:", the folder edit and "Выбрать".
    QHBoxLayout* folderRow();
    // Binds the procedure: while it runs, controls and the folder row are disabled and, for
    // a run that can be stopped, "Стоп" is shown and asks it to stop.
    void bind(ImportSession* session, const QList<QWidget*>& controls);
    // True when the output folder exists; otherwise the critical box "Путь для выгрузки не
    // доступен".
    bool outputFolderReady();
    QString outputFolder() const;
    // Asked before a stoppable run is stopped by closing the dialog; empty (the default): the
    // dialog closes at once and the run's answers are dropped.
    void setCloseQuestion(const QString& question) { closeQuestion = question; }

private:
    void lock(bool stoppable);
    void unlock();
    void closeNow();

    ImportSession* procedure = nullptr;
    QList<QWidget*> lockable;
    QString key;
    QString closeQuestion;
    bool closeWhenStopped = false;
};
