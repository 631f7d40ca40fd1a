#include "known_good.h"

#include <cstring>

const KnownGoodDump *findKnownGoodDump(const KnownGoodList &list, const char *code,
                                       uint32_t romSize, uint32_t crc32) {
    for (size_t i = 0; i < list.count; ++i) {
        const KnownGoodDump &dump = list.dumps[i];
        if (dump.crc32 == crc32 && dump.romSize == romSize && std::strcmp(dump.code, code) == 0)
            return &dump;
    }
    return nullptr;
}
