#pragma once

#include <QSqlError>

#include <optional>

// The last database error of a stored object. Holds (and allocates) nothing while all is
// well: records are made and saved by the thousand.
class LastSqlError
{
public:
    QSqlError get() const { return m_error ? *m_error : QSqlError(); }
    void set(const QSqlError& error)
    {
        if (error.type() != QSqlError::NoError)
            m_error = error;
        else
            m_error.reset();
    }
    void clear() { m_error.reset(); }

private:
    std::optional<QSqlError> m_error;
};
