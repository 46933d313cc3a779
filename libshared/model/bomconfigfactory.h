#pragma once

#include "bomconfig.h"

#include <memory>

// Picks the strategies from firmware minor, build and country. Stateless.
class BomConfigFactory
{
public:
    static BomConfigFactory* instance();

    // Never null; every bundle gets strategy objects of its own.
    std::unique_ptr<BomConfig> create(int major, int minor, int build, int country, int ffdVersion) const;

private:
    BomConfigFactory() = default;
};
