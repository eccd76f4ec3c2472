#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zappomat::robustness {

// Where the event driver takes its decisions from: a seeded generator for
// long reproducible runs, or the fuzzer's input. Every decision is a byte,
// so a seeded run written out as its bytes replays as a fuzzer input.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    // False once a finite input is used up; Byte() then returns 0.
    virtual bool HasMore() const = 0;
    virtual std::uint8_t Byte() = 0;

    std::uint16_t Word()
    {
        const unsigned high = Byte();
        return static_cast<std::uint16_t>(high << 8 | Byte());
    }
    std::uint32_t Long()
    {
        const std::uint32_t high = Word();
        return high << 16 | Word();
    }
};

// splitmix64: any seed gives a well-mixed, endless byte stream.
class SeededBytes : public ByteSource {
public:
    explicit SeededBytes(std::uint64_t seed, bool record = false) : state(seed), record(record) {}

    bool HasMore() const override { return true; }
    std::uint8_t Byte() override
    {
        if (left == 0) {
            std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
            word = z ^ (z >> 31);
            left = 8;
        }
        const auto b = static_cast<std::uint8_t>(word);
        word >>= 8;
        --left;
        if (record)
            Recorded.push_back(b);
        return b;
    }

    std::vector<std::uint8_t> Recorded;

private:
    std::uint64_t state;
    std::uint64_t word = 0;
    int left = 0;
    bool record;
};

class BufferBytes : public ByteSource {
public:
    BufferBytes(const std::uint8_t *data, std::size_t size) : data(data), size(size) {}

    bool HasMore() const override { return next < size; }
    std::uint8_t Byte() override { return next < size ? data[next++] : 0; }

private:
    const std::uint8_t *data;
    std::size_t size;
    std::size_t next = 0;
};

} // namespace zappomat::robustness
