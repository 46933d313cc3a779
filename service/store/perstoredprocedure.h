#pragma once

#include "lastsqlerror.h"

#include <QObject>
#include <QSqlError>

// The base of a stored-procedure call. SQLite has none, so every call fails; the outcome
// shows only in executed.
class PerStoredProcedure : public QObject
{
    Q_OBJECT
public:
    explicit PerStoredProcedure(QObject* parent = nullptr);

    bool executed = false;

    virtual void clear();
    // Reads the first row the procedure returns into the column properties.
    virtual void select();
    // Calls the procedure and reads its output values.
    virtual void execute();

    QSqlError lastError() const { return m_lastError.get(); }
    void setLastError(const QSqlError& error) { m_lastError.set(error); }
    void clearLastError() { m_lastError.clear(); }

private:
    LastSqlError m_lastError;
};
