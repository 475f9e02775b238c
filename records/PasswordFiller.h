#pragma once
// What record editing needs of the password generator, which lives above it: a new record gets a
// generated password when the user asked for one on every new record.
namespace kestrine {

class PasswordFiller {
public:
    virtual ~PasswordFiller() = default;
    virtual void AutoFillPassword() = 0;
};

}  // namespace kestrine
