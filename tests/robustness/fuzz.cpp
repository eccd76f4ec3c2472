// libFuzzer entry: the input's bytes are the driver's decisions, so the
// fuzzer grows a corpus of event sequences. A failed check aborts, which
// the fuzzer reports with the input that caused it.
#include "eventdriver.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    zappomat::robustness::BufferBytes bytes(data, size);
    zappomat::robustness::EventDriver driver(bytes);
    while (driver.Step()) {
    }
    return 0;
}
