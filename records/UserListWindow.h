#pragma once
// What record editing and the toolbar need of the user list, which lives above them: its window,
// shown when a record cannot be added without a user, or by the toolbar's Add User button.
namespace kestrine {

class UserListWindow {
public:
    virtual ~UserListWindow() = default;
    // Takes the main window out of the top-most band and shows the list window, not waiting.
    virtual void showWindow() = 0;
    virtual void mnuAddUser_Click() = 0;
};

}  // namespace kestrine
