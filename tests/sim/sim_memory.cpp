#include "sim_memory.h"

#include "sim_device.h"

#include <bit>
#include <cstring>

namespace {

// Version-1 address = version-0 address + offset, by the RAM block the register lies in.
struct TRamBlock
{
    int First, Last, Ver1Offset;
};
constexpr TRamBlock kRamBlocks[] = {
    {10001, 10017, -9001},  // identity and system settings
    {11001, 11006, -9801},  // clock
    {12001, 12063, -10001}, // turbine input and K-factor
    {13001, 13011, -9001},  // pulse and analog output
    {17001, 17080, -9001},  // live values and output tests
    {20001, 20002, -19931}, // control registers
    {20010, 20015, -10010}, // log ring pointers
};

// Where the image keeps the RAM settings (version-0 addresses).
struct TImageBlock
{
    int First, Last, Word;
};
constexpr TImageBlock kImageBlocks[] = {
    {10001, 10017, 0},
    {12001, 12063, 17},
    {13001, 13011, 80},
};
constexpr int kPortAddress = 10010, kPortBaud = 10011;

// Calls f(ram address, image address) for every settings register.
template <typename F> void forEachSetting(int version, F f)
{
    for (const TImageBlock& b : kImageBlocks)
        for (int a = b.First; a <= b.Last; ++a)
            f(a, SimRamAddress(version, a), kSimConfigImageStart + b.Word + a - b.First);
}

void fillRam(TSimRegisterSpace& r, int version)
{
    const auto word = [&](int ver0, std::uint16_t value) {
        r.Set(SimRamAddress(version, ver0), value);
    };
    const auto single = [&](int ver0, float value) {
        SimSetFloat(r, SimRamAddress(version, ver0), value);
    };
    // Identity and system settings: product code, table version, firmware 1.23, July 2009,
    // November 2010, serial 123456, power mode, sample period, address 1, 9600 baud, bus delay and
    // time-out, contract hour, keypad code and lock, LCD contrast.
    const std::uint16_t system[] = {
        64, std::uint16_t(version), 123, 709, 1110, 1, 57920, 0, 1, 1, 5, 1, 10, 8, 1234, 0, 5};
    for (int i = 0; i < 17; ++i)
        word(10001 + i, system[i]);
    const std::uint16_t clock[] = {26, 3, 14, 9, 30, 0};
    for (int i = 0; i < 6; ++i)
        word(11001 + i, clock[i]);
    // Turbine input: gallons, 2 decimals, gallons per minute, 1 decimal, sample period 1,
    // amplifier 2, low-frequency cut-off off.
    const std::uint16_t turbine[] = {2, 2, 2, 1, 1, 1, 2, 0};
    for (int i = 0; i < 8; ++i)
        word(12001 + i, turbine[i]);
    // K-factor: multipoint, pulses per gallon, 3 decimals, 12 frequencies and factors.
    word(12009, 1);
    word(12010, 1);
    word(12011, 3);
    for (int i = 0; i < 12; ++i) {
        single(12012 + 2 * i, 10.0f * float(i + 1));
        single(12036 + 2 * i, 850.25f + float(i));
    }
    single(12060, 1.0f); // correction factor
    single(12062, 0.5f); // low-flow cut-off
    word(13001, 1);      // pulse output: source, duration, decimals, scale
    word(13002, 50);
    word(13003, 2);
    single(13004, 10.0f);
    word(13006, 1); // analog output: source, decimals, low and high value
    word(13007, 1);
    single(13008, 0.0f);
    single(13010, 500.0f);
    for (int i = 0; i < 38; ++i) // live values
        single(17001 + 2 * i, 1000.5f + float(i));
    single(17077, 0.0f);
    single(17079, 4.0f);
    word(20001, 0);
    word(20002, 0);
    const std::uint16_t pointers[] = {5, 2, 3, 3, 7, 1};
    for (int i = 0; i < 6; ++i)
        word(20010 + i, pointers[i]);
}

void fillEEPROM(TSimRegisterSpace& r, int version, const TSimMemoryOptions& o)
{
    for (int a = 32768; a < kSimEEPROMEnd; ++a)
        r.Set(a, 0xFFFF);
    // Header page: the ring pointer copies, the grand total, the log words, identity and
    // calibrations.
    const std::uint16_t pointers[] = {5, 2, 3, 3, 7, 1};
    for (int i = 0; i < 6; ++i)
        r.Set(32768 + i, pointers[i]);
    SimSetFloat(r, 32774, 12345.5f);
    r.Set(32776, 0);
    r.Set(32777, 12345);
    r.Set(32778, 0);
    r.Set(kSimConfigSizeRegister, o.ConfigSizeBytes);
    r.Set(32780, 1);
    r.Set(32781, 1);
    r.Set(32782, 0);
    const std::uint16_t identity[] = {
        64, std::uint16_t(version), o.FirmwareVersion, 709, 1110, 1, 57920, 0, 100, 0};
    for (int i = 0; i < 10; ++i)
        r.Set(32783 + i, identity[i]);
    SimSetFloat(r, 32791, 0.25f);
    r.Set(32793, 3);

    // The configuration image: a pattern, then what the device keeps there.
    const int image = SimConfigRegisters(o);
    for (int i = 0; i < image; ++i)
        r.Set(kSimConfigImageStart + i, std::uint16_t(i * 40503 + 17));
    r.Set(kSimConfigImageStart, 64);
    r.Set(kSimConfigImageStart + 1, o.UnitId);
    r.Set(kSimConfigImageStart + 2, o.FirmwareVersion);
    SimSetText(r, 32928, 32, "User configuration text 1");
    SimSetText(r, 32938, 10, o.WellName.toLatin1());
    SimSetText(r, 32960, 32, "Second text");
    SimSetText(r, 32992, 32, {});
    SimSetText(r, 33024, 32, "Fourth");
    // Gas correction: pressures, temperatures, their units, the composition.
    const float conditions[] = {14.73f, 100.0f, 60.0f, 14.73f, 60.0f};
    for (int i = 0; i < 5; ++i)
        SimSetFloat(r, 33056 + 2 * i, conditions[i]);
    for (int i = 0; i < 5; ++i)
        r.Set(33066 + i, std::uint16_t(i % 2));
    for (int i = 0; i < 8; ++i)
        SimSetFloat(r, 33071 + 2 * i, i == 0 ? 96.5f : 0.5f);
    r.Set(33087, 0);
    for (int i = 0; i < 15; ++i)
        SimSetFloat(r, 33088 + 2 * i, i >= 13 ? 0.998f : 0.0f);
    // K-factor backup and its date.
    r.Set(33120, 1);
    r.Set(33121, 1);
    r.Set(33122, 3);
    for (int i = 0; i < 14; ++i)
        SimSetFloat(r, 33123 + 2 * i, float(i));
    r.Set(33151, 0);
    for (int i = 0; i < 10; ++i)
        SimSetFloat(r, 33152 + 2 * i, 850.0f + float(i));
    SimSetFloat(r, 33172, 31426.0f);
    SimSetFloat(r, 33174, 93000.0f);
}

} // namespace

int SimRamAddress(int registerTableVersion, int ver0Address)
{
    if (registerTableVersion != 1)
        return ver0Address;
    for (const TRamBlock& b : kRamBlocks)
        if (ver0Address >= b.First && ver0Address <= b.Last)
            return ver0Address + b.Ver1Offset;
    return ver0Address;
}

int SimConfigRegisters(const TSimMemoryOptions& options)
{
    const int n = options.ConfigSizeBytes / 2 - 32;
    return n < 0 ? 0 : std::min(n, kSimEEPROMEnd - kSimConfigImageStart);
}

void InstallRv500Memory(TSimDevice& device, const TSimMemoryOptions& options)
{
    for (int version : {0, 1}) {
        TSimRegisterSpace& space = device.Registers(version);
        fillRam(space, version);
        fillEEPROM(space, version, options);
        // The image holds the settings the RAM starts with; its identity words stay its own.
        forEachSetting(version, [&](int ver0, int ram, int image) {
            if (ver0 > 10007 && image < kSimConfigImageStart + SimConfigRegisters(options))
                space.Set(image, space.Get(ram));
        });
    }
}

void SimSaveSettings(TSimDevice& device, int start, int count)
{
    TSimRegisterSpace& space = device.Registers();
    forEachSetting(device.RegisterTableVersion, [&](int ver0, int ram, int image) {
        if (ver0 > 10007 && ram >= start && ram < start + count)
            space.Set(image, space.Get(ram));
    });
}

void SimReloadSettings(TSimDevice& device)
{
    TSimRegisterSpace& space = device.Registers();
    const int end = kSimConfigImageStart +
                    (space.Get(kSimConfigSizeRegister) / 2 - 32); // the image's own length
    forEachSetting(device.RegisterTableVersion, [&](int ver0, int ram, int image) {
        if (ver0 > 10007 && ver0 != kPortAddress && ver0 != kPortBaud && image < end)
            space.Set(ram, space.Get(image));
    });
}

void InstallPlausibleLiveValues(TSimDevice& device)
{
    struct TLive
    {
        int Address; // register table version 0
        float Value;
    };
    // Totals in the device's units (barrels), their run times in hours, the rate per minute; the
    // analog output's current is that rate on the output's 0 to 500 span.
    const TLive values[] = {
        {17011, 48213.75f}, {17013, 12.5f}, {17015, 356.25f}, {17017, 19.5f},      {17019, 15.0f},
        {17021, 1.0f},      {17023, 2.5f},  {17025, 0.2f},    {17027, 1210.5f},    {17029, 24.0f},
        {17031, 14.75f},    {17033, 1.0f},  {17035, 2.25f},   {17037, 0.2f},       {17039, 0.0f},
        {17041, 21.5f},     {17043, 12.1f}, {17045, 3.58f},   {17047, 2024977.5f}, {17049, 8.75f},
        {17051, 14962.5f},  {17079, 4.4f},
    };
    for (int version : {0, 1}) {
        TSimRegisterSpace& space = device.Registers(version);
        for (const TLive& v : values)
            SimSetFloat(space, SimRamAddress(version, v.Address), v.Value);
    }
}

void SimSetFloat(TSimRegisterSpace& space, int address, float value)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    space.Set(address, std::uint16_t(bits >> 16));
    space.Set(address + 1, std::uint16_t(bits));
}

float SimGetFloat(const TSimRegisterSpace& space, int address)
{
    return std::bit_cast<float>(std::uint32_t(space.Get(address)) << 16 | space.Get(address + 1));
}

void SimSetText(TSimRegisterSpace& space, int address, int registers, const QByteArray& text)
{
    for (int i = 0; i < registers; ++i) {
        const auto at = [&](int k) { return k < text.size() ? std::uint8_t(text[k]) : 0; };
        space.Set(address + i, std::uint16_t(at(2 * i) << 8 | at(2 * i + 1)));
    }
}

std::vector<std::uint16_t> SimWords(const TSimRegisterSpace& space, int address, int count)
{
    std::vector<std::uint16_t> words;
    for (int i = 0; i < count; ++i)
        words.push_back(space.Get(address + i));
    return words;
}
