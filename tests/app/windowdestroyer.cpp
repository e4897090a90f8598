// tst_windowdestroyer PID: destroys the mapped top-level windows of process PID on the X server
// named by DISPLAY, as any X client may, once there is one (within half a minute). Exit 0 when it
// destroyed one, 1 when there was none in time, 2 without a server.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

// Total time to wait for a matching window. If none has been destroyed when this runs out, the
// loop stops and main returns 1.
constexpr auto kPatience = std::chrono::seconds(30);
// Pause between scans of the root's children, so a full wait makes at most about 600 scans.
constexpr auto kInterval = std::chrono::milliseconds(50);

// Holds a reply that xcb allocated; the caller must release it with std::free, which the deleter
// does on every return path.
template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The 1 is only_if_exists, so a name the server has never interned yields XCB_ATOM_NONE instead of
// being created. A failed request gives NONE as well.
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window matches only if it has pidAtom as a single 32-bit CARDINAL equal to pid and is
// currently viewable. A missing property, a value of the wrong length or a failed request gives
// false.
bool belongsTo(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t pidAtom, uint32_t pid)
{
    const Reply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr),
        &std::free);
    // The length check comes first so that the memcpy below never reads past a shorter value.
    if (!property || xcb_get_property_value_length(property.get()) != sizeof(uint32_t))
        return false;
    uint32_t owner = 0;
    std::memcpy(&owner, xcb_get_property_value(property.get()), sizeof owner);
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                        nullptr),
        &std::free);
    return owner == pid && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const auto pid = uint32_t(std::stoul(argv[1]));
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 2;
    // Only the first screen's root is searched, and only its direct children are examined.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t pidAtom = atom(connection, "_NET_WM_PID");
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    int destroyed = 0;
    while (destroyed == 0 && std::chrono::steady_clock::now() < deadline) {
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr),
            &std::free);
        if (tree) {
            const xcb_window_t *children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
                // Each child costs two round trips to the server, and every match in one scan is
                // destroyed before the loop checks the count.
                if (belongsTo(connection, children[i], pidAtom, pid)) {
                    xcb_destroy_window(connection, children[i]);
                    ++destroyed;
                }
            }
        }
        // Destroy requests are only buffered, so this sends them before the process sleeps or
        // disconnects.
        xcb_flush(connection);
        if (destroyed == 0)
            std::this_thread::sleep_for(kInterval);
    }
    xcb_disconnect(connection);
    return destroyed > 0 ? 0 : 1;
}
