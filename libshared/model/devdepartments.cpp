/*
 * Maps sixteen 16-byte department records between the configuration image at offset 1536 and the
 * departments vector. The constructor seeds one entry per department with a numbered default name,
 * read fills the entries the vector already holds, and write always emits all sixteen records.
 */
#include "devdepartments.h"

#include "blockio.h"

DevDepartments::DevDepartments(BomTextConv* conv)
{
    for (int i = 1; i <= Count; ++i) {
        DevDepartment d(conv);
        d.deptNumber = quint8(i);
        // The default name is encoded with the department's own converter into the 12-byte name
        // field.
        toDeviceText(d.conv, QString::fromUtf8("Отдел %1").arg(i), d.deptName, sizeof d.deptName);
        departments.append(d);
    }
}

void DevDepartments::read(const QByteArray& image)
{
    const QByteArray r = le::slice(image, Offset, Count * RecordSize);
    // Bounded by both the vector size and Count, so a shorter vector reads only its own entries.
    // Record layout: byte 0 number, 1 to 12 name, 13 unused, 14 VAT rate, 15 tax system;
    // department 3 starts at 1536 + 2 * 16 = 1568.
    for (int i = 0; i < departments.size() && i < Count; ++i) {
        DevDepartment& d = departments[i];
        const int at = i * RecordSize;
        d.deptNumber = le::u8(r, at);
        blockio::readRaw(r, at + 1, d.deptName, sizeof d.deptName);
        d.vat = le::u8(r, at + 14);
        d.taxSystem = le::u8(r, at + 15);
    }
}

void DevDepartments::write(QByteArray& image)
{
    for (int i = 0; i < Count; ++i) {
        // A missing entry is written as a default record (number 0, empty name), so the whole
        // 256-byte region is always filled.
        const DevDepartment d = i < departments.size() ? departments.at(i) : DevDepartment();
        const int at = Offset + i * RecordSize;
        blockio::put(image, at, d.deptNumber, 1);
        blockio::writeRaw(image, at + 1, d.deptName, sizeof d.deptName);
        blockio::writeZero(image, at + 13, 1);
        blockio::put(image, at + 14, d.vat, 1);
        blockio::put(image, at + 15, d.taxSystem, 1);
    }
}
