#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The temporary file of a confirmation phase that never wrote its archive (the window was
// closed, the program killed or the power cut): its records may have been confirmed to the
// device, which will not hand them out again, so they become an archive before the next
// import asks the device anything.
//
// The records are taken while each is whole and its CRC-16 matches, and numbered from the
// file's journal. A tail that fails the check (or that the journal has no numbers for) is
// kept aside as "tmp_<drive serial>.<n>._crpt", as is a whole file that cannot become an
// archive; every such step is reported.
struct LeftoverRecovery {
    enum Status {
        Nothing,   // no leftover with records
        Archived,  // its records are in an archive (maybe with a tail kept aside)
        KeptAside, // no archive could be made of it; it was kept aside
        Failed,    // it stays where it was; the import must not go on (message)
    };
    Status status = Nothing;
    QStringList lines; // log lines, in order
    QString message;

    static LeftoverRecovery run(const QString& folder, const QByteArray& fdNumber);
};
