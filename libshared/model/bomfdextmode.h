#pragma once

#include <QStringList>
#include <QtGlobal>

// Extended work modes of the fiscal drive. `mode` holds the mode bits 0..6 in a fixed order;
// the device byte places them by firmware, so every byte goes through fromDevice/toDevice.
class BomFdExtMode
{
public:
    virtual ~BomFdExtMode() = default;

    virtual quint8 fromDevice(quint8 device) const = 0;
    virtual quint8 toDevice(quint8 modeBits) const = 0;

    virtual bool isAutomatPrinter() const { return bit(0); }
    virtual bool isExcise() const { return bit(1); }
    virtual bool isGambling() const { return bit(2); }
    virtual bool isLottery() const { return bit(3); }
    virtual bool isTmt() const { return bit(4); }
    virtual bool isPawnshop() const { return bit(5); }
    virtual bool isInsurance() const { return bit(6); }

    virtual void setAutomatPrinter(bool on) { setBit(0, on); }
    virtual void setExcise(bool on) { setBit(1, on); }
    virtual void setGambling(bool on) { setBit(2, on); }
    virtual void setLottery(bool on) { setBit(3, on); }
    virtual void setTmt(bool on) { setBit(4, on); }
    virtual void setPawnshop(bool on) { setBit(5, on); }
    virtual void setInsurance(bool on) { setBit(6, on); }

    // Name i belongs to mode bit i.
    virtual QStringList names() const;

    quint8 mode = 0;

protected:
    bool bit(int i) const { return (mode >> i) & 1; }
    void setBit(int i, bool on) { mode = on ? quint8(mode | (1u << i)) : quint8(mode & ~(1u << i)); }
};

// Minor 63 and below: four modes, the device byte as it is (its upper bits pass through).
class BomFdExtModeLegacy : public BomFdExtMode
{
public:
    quint8 fromDevice(quint8 device) const override;
    quint8 toDevice(quint8 modeBits) const override;
    bool isTmt() const override { return false; }
    bool isPawnshop() const override { return false; }
    bool isInsurance() const override { return false; }
    void setTmt(bool) override {}
    void setPawnshop(bool) override {}
    void setInsurance(bool) override {}
    QStringList names() const override;
};

// Minor 64 and above: device bit 4 is not a mode; device bits 5-7 are modes 4-6.
class BomFdExtMode64 : public BomFdExtMode
{
public:
    quint8 fromDevice(quint8 device) const override;
    quint8 toDevice(quint8 modeBits) const override;
};
