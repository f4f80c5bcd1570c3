#pragma once
// A driver of the base classes whose SCSI commands are recorded and answered from a script
// instead of reaching a device: the command blocks and parameter lists the base sends can
// be compared byte for byte.
#include "engine/drivers/CdrDriver.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace drivers_test
{

using Bytes = std::vector<unsigned char>;

struct SentCommand {
    Bytes cdb;
    Bytes dataOut;
    int dataInLength = 0;
    int reportErrors = 0;
};

struct Answer {
    int result = 0; // what sendCmd returns
    Bytes dataIn; // copied to the caller's buffer (at most its length)
};

class ScriptedDriver : public CdrDriverCommon
{
public:
    explicit ScriptedDriver(int options = 0)
        : CdrDriverCommon(nullptr, options)
    {
        driverName_ = "Scripted";
    }

    int sendCmd(const unsigned char* cdb, int cdbLength, const unsigned char* dataOut, int dataOutLength,
        unsigned char* dataIn, int dataInLength, int reportErrors) override
    {
        SentCommand c;
        c.cdb.assign(cdb, cdb + cdbLength);
        if (dataOut && dataOutLength > 0)
            c.dataOut.assign(dataOut, dataOut + dataOutLength);
        c.dataInLength = dataInLength;
        c.reportErrors = reportErrors;
        sent.push_back(c);
        Answer a;
        if (!answers.empty()) {
            a = answers.front();
            answers.pop_front();
        }
        if (dataIn && dataInLength > 0) {
            std::fill(dataIn, dataIn + dataInLength, 0);
            std::copy_n(a.dataIn.begin(), std::min<size_t>(a.dataIn.size(), size_t(dataInLength)), dataIn);
        }
        return a.result;
    }

    int bigEndianSamples() const override { return bigEndian; }
    int subChannelEncodingMode(TrackData::SubChannelMode kind) const override
    {
        return kind == TrackData::SUBCHAN_NONE || writesSubChannels ? 0 : -1;
    }

    void setEncodingMode(int mode) { encodingMode_ = mode; }
    void setBlocksPerWrite(long n) { blocksPerWrite_ = n; }
    void makeZeroBuffer(size_t bytes) { zeroBuffer_.assign(bytes, 0xA5); }
    void setToc(const Toc* toc) { toc_ = toc; }

    std::deque<Answer> answers; // empty: every command succeeds without data
    std::vector<SentCommand> sent;
    int bigEndian = 0;
    bool writesSubChannels = false;
};

} // namespace drivers_test
