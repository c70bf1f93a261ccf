#pragma once

#include "platform/application.h"

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace guarded_detail {
// The handler, as an expression that depends on the signal's argument types: a call without the
// arguments is then checked only where it is made (clang checks a call that depends on nothing at once,
// also in the branch of an `if constexpr` that is never taken).
template <class... Arguments, class Handler> Handler& dependent(Handler& handler) {
    return handler;
}
} // namespace guarded_detail

// A handler for a signal connection. An error the handler raises is caught inside the slot (an
// exception must not unwind through Qt's code) and shown the way the application's handler shows
// one. The handler takes the signal's arguments, or none.
template <class Handler> auto guarded(Handler handler) {
    return [handler = std::move(handler)](auto&&... args) mutable {
        try {
            if constexpr (std::is_invocable_v<Handler&, decltype(args)...>)
                std::invoke(handler, std::forward<decltype(args)>(args)...);
            else
                std::invoke(guarded_detail::dependent<decltype(args)...>(handler));
        } catch (const std::exception&) {
            Application::showCurrentError();
        }
    };
}

// The same for a member function of the connection's receiver.
template <class Object, class Method> auto guarded(Object* object, Method method) {
    return guarded(std::bind_front(method, object));
}
