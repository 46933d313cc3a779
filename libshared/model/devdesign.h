#pragma once

#include "bomtextconv.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Receipt header and footer at image offset 4864; from minor 60 also the footer QR code at
// 5632 (DevDesign60).
class DevDesign
{
public:
    static constexpr int Offset = 4864;
    static constexpr int QrOffset = 5632;

    explicit DevDesign(BomTextConv* conv) : conv(conv) {}
    virtual ~DevDesign() = default;
    DevDesign(const DevDesign&) = delete;
    DevDesign& operator=(const DevDesign&) = delete;

    virtual void read(const QByteArray& image);
    virtual void write(QByteArray& image);

    QStringList headerLines() const;
    void setHeaderLines(const QStringList& lines);
    QStringList footerLines() const;
    void setFooterLines(const QStringList& lines);
    QString qrText() const;
    void setQrText(const QString& text);

    char header[132] = {};
    char footer[132] = {};
    char qrCodeText[240] = {};
    quint8 qrFlags = 0; // bit 0: print the QR code; the other bits travel unchanged
    quint8 qrSize = 0xF0;
    OwnedTextConv conv;
};

class DevDesign60 : public DevDesign
{
public:
    using DevDesign::DevDesign;
    void read(const QByteArray& image) override;
    void write(QByteArray& image) override;
};
