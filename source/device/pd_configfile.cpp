#include "pd_configfile.h"

#include "Format.h"
#include "SaveFile.h"

#include <QFile>

const QString ConfigSizeMessage =
    QStringLiteral("The selected configuration file appears to have an incorrect size. Please "
                   "retry the operation.");
const QString ConfigCompatibilityMessage =
    QStringLiteral("The selected configuration file appears not to be compatible with this "
                   "device. Please retry the operation.");

int ConfigImageRegisters(int sizeRegisterValue)
{
    const int registers = sizeRegisterValue / 2 - 32;
    if (registers < 1 || registers > ConfigImageMaxRegisters)
        throw EConfigFileError(
            Format(QStringLiteral("The device reports a configuration size of %d bytes, which no "
                                  "RV-500 configuration can have (its EEPROM header may be erased "
                                  "or damaged). The configuration was not transferred."),
                   sizeRegisterValue));
    return registers;
}

QString FirmwareVersionText(int value)
{
    return Format(QStringLiteral("%d.%2.2d"), value / 100, value % 100);
}

int ConfigImageWord(const QByteArray& image, int index)
{
    return std::uint8_t(image.at(2 * index)) << 8 | std::uint8_t(image.at(2 * index + 1));
}

void SetConfigImageWord(QByteArray& image, int index, int value)
{
    image[2 * index] = char(value >> 8);
    image[2 * index + 1] = char(value);
}

QByteArray ConfigFileBytes(const QByteArray& image)
{
    return QByteArray(ConfigFileHeader, ConfigFileHeaderSize) + image;
}

QByteArray ConfigImageFromFileBytes(const QByteArray& fileBytes, int registers)
{
    if (fileBytes.size() < ConfigFileHeaderSize)
        throw EConfigFileError(ConfigSizeMessage);
    if (!fileBytes.startsWith(QByteArrayView(ConfigFileHeader, ConfigFileHeaderSize)))
        throw EConfigFileError(ConfigCompatibilityMessage);
    if (fileBytes.size() < ConfigFileHeaderSize + 2 * registers ||
        fileBytes.size() > ConfigFileMaxSize)
        throw EConfigFileError(ConfigSizeMessage);
    return fileBytes.mid(ConfigFileHeaderSize, 2 * registers);
}

void WriteConfigFile(const QString& fileName, const QByteArray& image)
{
    if (const TWriteFailure failure = SaveWholeFile(fileName, ConfigFileBytes(image)))
        throw EInOutError(Format(QStringLiteral("The configuration file %s could not be written: "
                                                "%s"),
                                 fileName, *failure));
}

QByteArray ReadConfigFileHead(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(Format(QStringLiteral("The configuration file %s could not be read: %s"),
                                 fileName, file.errorString()));
    const QByteArray bytes = file.read(ConfigFileMaxSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw EInOutError(Format(QStringLiteral("The configuration file %s could not be read: %s"),
                                 fileName, file.errorString()));
    return bytes;
}
