#pragma once
// The user data of a data block of the disc in the recorder, read raw so that mode 1 and
// mode 2 form 1 blocks both serve; on the engine thread, with the recorder's driver.
#include <cstdint>

class CdrDriverCommon;

namespace writer
{

// The 2048 user bytes of block `lba`; false for a read error or a block that holds no
// mode 1 or form 1 data (audio, form 2).
bool readUserBlock(CdrDriverCommon* recorder, uint32_t lba, uint8_t* block);

} // namespace writer
