/*
 * Supplies the platform's Registry. On Windows, callers get small numbers instead of system
 * handles: opening a key enters its handle in a map, queries and closing look it up there, and the
 * destructor closes what is left. Elsewhere the work goes to MachineRegistry.
 */
#include "platform/Registry.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <map>
#else
#include "platform/MachineRegistry.h"
#endif

namespace kestrine {

#ifdef Q_OS_WIN
namespace {

// The real registry through its wide-character functions, so that names and texts beyond the
// system code page come through; texts are handed on as UTF-8 with their zeros kept.
class WindowsRegistry : public Registry {
public:
    ~WindowsRegistry() override
    {
        for (const auto& [key, handle] : open_)
            ::RegCloseKey(handle);
    }

    // On 64-bit Windows the root 0x80000002 has to become 0xFFFFFFFF80000002. On failure *key
    // stays 0, a number that is never issued because next_ starts at 1.
    long RegOpenKeyExA(quint32 root, const QString& subKey, quint32 options, quint32 access, RegKey* key) override
    {
        if (!key)
            return ERROR_INVALID_PARAMETER;
        *key = 0;
        // The predefined roots are sign-extended handles.
        const HKEY rootKey = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(root)));
        HKEY handle = nullptr;
        const LONG result = ::RegOpenKeyExW(rootKey, reinterpret_cast<LPCWSTR>(subKey.utf16()), options,
                                            static_cast<REGSAM>(access), &handle);
        if (result != ERROR_SUCCESS)
            return result;
        *key = next_++;
        open_[*key] = handle;
        return ERROR_SUCCESS;
    }

    long RegQueryValueExA(RegKey key, const QString& valueName, quint32* type, QByteArray* data,
                          quint32* size) override
    {
        const auto open = open_.find(key);
        if (open == open_.end())
            return ERROR_INVALID_HANDLE;
        const auto name = reinterpret_cast<LPCWSTR>(valueName.utf16());
        DWORD kind = 0;
        DWORD bytes = 0;
        // The first call only asks for the type and size, so that the buffer can be made to fit.
        LONG result = ::RegQueryValueExW(open->second, name, nullptr, &kind, nullptr, &bytes);
        if (result != ERROR_SUCCESS)
            return result;
        QByteArray raw(static_cast<qsizetype>(bytes), '\0');
        result = ::RegQueryValueExW(open->second, name, nullptr, &kind, reinterpret_cast<LPBYTE>(raw.data()),
                                    &bytes);
        if (result != ERROR_SUCCESS)
            return result;
        raw.truncate(static_cast<qsizetype>(bytes));
        // Two bytes make one UTF-16 unit: "AB" with its zero is 6 bytes, 3 units, and 3 bytes as
        // UTF-8. Other types pass unchanged.
        if (kind == REG_SZ || kind == REG_EXPAND_SZ || kind == REG_MULTI_SZ)
            raw = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), raw.size() / 2).toUtf8();
        if (type)
            *type = kind;
        const auto length = static_cast<quint32>(raw.size());
        // The caller's buffer is measured against the converted length, not the system's. With no
        // data pointer this is a size query and succeeds.
        if (data && size && length > *size) {
            *size = length;
            return ERROR_MORE_DATA;
        }
        if (data)
            *data = raw;
        if (size)
            *size = length;
        return ERROR_SUCCESS;
    }

    long RegCloseKey(RegKey key) override
    {
        const auto open = open_.find(key);
        if (open == open_.end())
            return ERROR_INVALID_HANDLE;
        const LONG result = ::RegCloseKey(open->second);
        // The entry goes even if the system's close failed, so a second close gives
        // ERROR_INVALID_HANDLE.
        open_.erase(open);
        return result;
    }

private:
    std::map<RegKey, HKEY> open_;
    RegKey next_ = 1;
};

}  // namespace

// Each object has its own key table, so a RegKey is valid only with the object that opened it.
std::unique_ptr<Registry> systemRegistry()
{
    return std::make_unique<WindowsRegistry>();
}
#else
std::unique_ptr<Registry> systemRegistry()
{
    return MachineRegistry::system();
}
#endif

}  // namespace kestrine
