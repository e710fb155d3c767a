#pragma once
// The base exception class of the program and the platform's own silent abort.
// Every exception carries a message text; the silent aborts (this EAbort, and the program's
// EHMI_Abort, ESpecialAbort and EModbusAbort) say so through isSilentAbort(), so the top-level
// handler and the exception reporter can leave them out without knowing every class.
#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception
{
  public:
    explicit Exception(QString message)
        : FMessage(std::move(message)), FUtf8(FMessage.toStdString())
    {
    }
    const QString& message() const noexcept { return FMessage; }
    void setMessage(const QString& message)
    {
        FMessage = message;
        FUtf8 = message.toStdString();
    }
    const char* what() const noexcept override { return FUtf8.c_str(); }
    virtual const char* className() const noexcept { return "Exception"; }
    virtual bool isSilentAbort() const noexcept { return false; }

  private:
    QString FMessage;
    std::string FUtf8;
};

// Declares a plain descendant with its class name: RV_DECLARE_EXCEPTION(EFoo, Exception).
#define RV_DECLARE_EXCEPTION(Name, Base)                                                           \
    class Name : public Base                                                                       \
    {                                                                                              \
      public:                                                                                      \
        using Base::Base;                                                                          \
        const char* className() const noexcept override { return #Name; }                          \
    }

// A silent abort: ends an operation without a message or a report.
class EAbort : public Exception
{
  public:
    explicit EAbort(QString message = QStringLiteral("Operation aborted"))
        : Exception(std::move(message))
    {
    }
    const char* className() const noexcept override { return "EAbort"; }
    bool isSilentAbort() const noexcept override { return true; }
};

// An input/output failure of a file, with the file's path and the system's reason in the message.
RV_DECLARE_EXCEPTION(EInOutError, Exception);
// A failure reported by the operating system (a folder that cannot be made, a missing file).
RV_DECLARE_EXCEPTION(EOSError, Exception);
// A value outside the range of its type (the platform's range-check error).
RV_DECLARE_EXCEPTION(ERangeError, Exception);
// A text that does not convert to the value it should hold.
RV_DECLARE_EXCEPTION(EConvertError, Exception);

// True for the four silent aborts, also when only a std::exception is at hand.
inline bool IsSilentAbort(const std::exception& e) noexcept
{
    auto* ex = dynamic_cast<const Exception*>(&e);
    return ex && ex->isSilentAbort();
}

// The message of any exception: our own message, or what() of a foreign one.
inline QString ExceptionMessage(const std::exception& e)
{
    if (auto* ex = dynamic_cast<const Exception*>(&e))
        return ex->message();
    return QString::fromLocal8Bit(e.what());
}
