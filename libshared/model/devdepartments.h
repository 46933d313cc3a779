#pragma once

#include "bomtextconv.h"

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

// One sales department: a 16-byte record.
class DevDepartment
{
public:
    DevDepartment() = default;
    explicit DevDepartment(BomTextConv* conv) : conv(conv) {}

    quint8 deptNumber = 0;
    char deptName[12] = {};
    quint8 vat = 0;       // rate number in the model's VAT list, from 1
    quint8 taxSystem = 0; // one bit, bit i for tax system i of the model
    OwnedTextConv conv;
};

// The 16 departments at image offset 1536.
class DevDepartments
{
public:
    static constexpr int Offset = 1536;
    static constexpr int RecordSize = 16;
    static constexpr int Count = 16;

    explicit DevDepartments(BomTextConv* conv);

    void read(const QByteArray& image);
    void write(QByteArray& image);

    QVector<DevDepartment> departments;
};
