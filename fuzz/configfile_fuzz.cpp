// A configuration file from disk: its image is taken only from a file with our header, long
// enough for the image and no longer than any configuration, or refused with a message of its own.
//
// Input: bytes 0-1 the register count the device reports; the rest is the file.
#include "FuzzSupport.h"
#include "pd_configfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzApp();
    TFuzzInput in(data, size);
    const int sizeRegister = in.Word();
    const QByteArray file = in.Rest();
    int registers = 0;
    try {
        registers = ConfigImageRegisters(sizeRegister);
    } catch (const EConfigFileError&) {
        return 0;
    }
    try {
        const QByteArray image = ConfigImageFromFileBytes(file, registers);
        if (image.size() != 2 * registers)
            FuzzFail("an image of the wrong size");
        if (!file.startsWith(ConfigFileBytes(image)) || file.size() > ConfigFileMaxSize)
            FuzzFail("the image is not what follows our header, or the file is too long");
        for (int i = 0; i < registers; ++i)
            (void)ConfigImageWord(image, i);
    } catch (const EConfigFileError&) {
    }
    return 0;
}
