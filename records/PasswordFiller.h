#pragma once
// What record editing needs of the password generator, which lives above it: a new record gets a
// generated password when the user asked for one on every new record.
namespace kestrine {

class PasswordFiller {
public:
    virtual ~PasswordFiller() = default;
    // Whether the user asked for a generated password on every new record.
    virtual bool autoGenerate() const = 0;
    virtual void AutoFillPassword() = 0;
};

}  // namespace kestrine
