#pragma once

// Calls a register-emulation export by name with one argument list, so that test tables
// can name the export in a column. Arguments the export does not take are ignored; for
// velmora3_fremu_query the task argument is the task asked about.

#include <QByteArray>
#include <QList>
#include <QtGlobal>

struct FremuExport {
    const char* name;
    quint16 code;      // device command code
    bool takesRequest; // forms B and C
    bool hasTask;      // forms C and D (task out-parameter)
    bool hasReply;     // every form but F
};

const FremuExport* fremuExport(const QByteArray& name);
QList<FremuExport> fremuExports();

// Sentinel for "pass a null request pointer".
extern const char* const NullPointer;

int callFremu(const QByteArray& name, int handle, quint16 timeout, quint32* task, const char* json, const char** reply);

// The 40 exported names of the library.
QList<QByteArray> libraryExportNames();

// Bytes helpers for expected bodies.
QByteArray cp1251(const QString& text);
QByteArray taskItem(quint32 task);
