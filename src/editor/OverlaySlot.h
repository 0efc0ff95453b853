#pragma once

#include <cstdint>
#include <memory>

namespace orvanta
{

/** Tells one opening of an editor overlay from every other opening in the
    same editor; 0 stands for no opening. */
using OverlayOpening = std::uint64_t;

/** An overlay the editor owns, together with the opening that made it.

    Overlays are hidden at once when they close and deleted later from a posted
    message. By the time that message runs the user may have opened the
    overlay again, and the new object may well live at the address the old one
    had, so the message names the opening it was posted for, never an address:
    `closeIfOpening` deletes only that opening's object. Message thread only. */
template <typename ComponentType>
class OverlaySlot
{
public:
    ComponentType* get() const noexcept { return component.get(); }
    ComponentType* operator->() const noexcept { return component.get(); }
    explicit operator bool() const noexcept { return component != nullptr; }

    /** The opening of the object held now; 0 while empty. */
    OverlayOpening getOpening() const noexcept { return component != nullptr ? opening : 0; }

    /** Holds a new object (deleting the previous one) for `newOpening`. */
    ComponentType& open (std::unique_ptr<ComponentType> newComponent, OverlayOpening newOpening)
    {
        component = std::move (newComponent);
        opening = newOpening;
        return *component;
    }

    /** Deletes the object when it is still the one `closedOpening` made;
        returns whether it did. */
    bool closeIfOpening (OverlayOpening closedOpening)
    {
        if (component == nullptr || closedOpening == 0 || opening != closedOpening)
            return false;
        component.reset();
        opening = 0;
        return true;
    }

    void reset() noexcept
    {
        component.reset();
        opening = 0;
    }

private:
    std::unique_ptr<ComponentType> component;
    OverlayOpening opening = 0;
};

} // namespace orvanta
