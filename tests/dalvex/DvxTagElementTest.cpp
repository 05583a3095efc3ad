// The library's own element variant: where it differs from the shared
// primitives, the heap builders, removal and validation.
#include <gtest/gtest.h>

#include <vector>

#include "dalvex/DvxTagElement.h"

namespace {

using Bytes = std::vector<byte>;

// Takes plain ints so that tables can mix decimal and hex without a cast on each value.
Bytes B(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values) out.push_back(byte(v));
    return out;
}

// The copy runs as far as the element's own length field says, so the pointer must be non-null and
// that field must be right. The element stays with its owner.
Bytes Of(const byte* element) { return Bytes(element, element + TagGetLength(element)); }

// Owns a heap element.
struct Heap {
    // Left open to assignment because an append returns the pointer to use from then on. Tests
    // store it back here, and the destructor frees whatever is held last.
    byte* p;
    explicit Heap(byte* e) : p(e) {}
    ~Heap() { TagFree(p); }
};

}  // namespace

TEST(DvxTagElement, SixteenByteContainerHasItsChild)
{
    // An element is a big-endian id, a big-endian length that counts its own 8-byte head, then the
    // payload. Here 16 = 8 for the container's head + 8 for one header-only child.
    const Bytes c16 = B({0x80, 0, 0, 1, 0, 0, 0, 16, 0x70, 0, 0, 2, 0, 0, 0, 8});
    EXPECT_EQ(DvxTagFirstChild(c16.data()), c16.data() + 8);
    EXPECT_EQ(TagFirstChild(c16.data()), nullptr);  // the program's rule differs here
    EXPECT_EQ(DvxTagNextChild(c16.data(), nullptr), c16.data() + 8);
    // The child starts at 8 and is 8 long, so it ends at 16, exactly the container's end, and no
    // sibling follows.
    EXPECT_EQ(DvxTagNextChild(c16.data(), c16.data() + 8), nullptr);
    EXPECT_EQ(DvxTagFindChild(c16.data(), 0x70000002, 0), c16.data() + 8);

    // A leaf, a 12-byte container and null have no children.
    const Bytes leaf = B({0x70, 0, 0, 1, 0, 0, 0, 16, 0x70, 0, 0, 2, 0, 0, 0, 8});
    // Only the first id byte differs from c16, so it is the id and not the payload that decides
    // whether children are looked for.
    EXPECT_EQ(DvxTagFirstChild(leaf.data()), nullptr);
    // The length leaves 12 - 8 = 4 payload bytes, too few for a child's head, so the payload
    // counts as a value even under a container id.
    const Bytes c12 = B({0xF0, 0x18, 1, 0, 0, 0, 0, 12, 0, 0, 0, 5});
    EXPECT_EQ(DvxTagFirstChild(c12.data()), nullptr);
    EXPECT_EQ(DvxTagFirstChild(nullptr), nullptr);
}

TEST(DvxTagElement, LengthGettersTakeNull)
{
    EXPECT_EQ(DvxTagGetId(nullptr), 0u);
    EXPECT_EQ(DvxTagGetLength(nullptr), 0u);
    EXPECT_EQ(DvxTagGetPayloadLength(nullptr), 0u);
    // A length below the 8-byte head must give 0, since 4 - 8 in unsigned arithmetic would wrap to
    // a huge payload length.
    const Bytes shortLength = B({0x70, 0, 0, 1, 0, 0, 0, 4});
    EXPECT_EQ(DvxTagGetPayloadLength(shortLength.data()), 0u);
    const Bytes u32 = B({0x70, 0, 0, 1, 0, 0, 0, 12, 1, 2, 3, 4});
    EXPECT_EQ(DvxTagGetId(u32.data()), 0x70000001u);
    EXPECT_EQ(DvxTagGetPayloadLength(u32.data()), 4u);
}

TEST(DvxTagElement, RecursiveFindReachesIntoSixteenByteContainers)
{
    // Outer: [inner 16-byte container holding header-only 0x7000AAAA], then a
    // direct child 0x7000AAAA with a value.
    const Bytes tree = B({0x80, 0, 0,    0,    0, 0, 0, 36,                                   //
                          0x81, 0, 0,    0,    0, 0, 0, 16, 0x70, 0, 0xAA, 0xAA, 0, 0, 0, 8,  //
                          0x70, 0, 0xAA, 0xAA, 0, 0, 0, 12, 0,    0, 0,    9});
    // The search goes down into a child before it moves on to the next sibling. The match at 16
    // (outer head 8 + inner head 8) therefore wins over the direct child at 24.
    EXPECT_EQ(DvxTagFindChild(tree.data(), 0x7000AAAA, 1), tree.data() + 16);
    // With 0 as the last argument only direct children are compared: outer head 8 + inner
    // container 16 = 24.
    EXPECT_EQ(DvxTagFindChild(tree.data(), 0x7000AAAA, 0), tree.data() + 24);
    EXPECT_EQ(DvxTagFindChild(tree.data(), 0x80000000, 1), nullptr);  // never the element itself
}

TEST(DvxTagElement, HeapBuilders)
{
    byte* e = DvxTagCreate(0x80000000);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Of(e), B({0x80, 0, 0, 0, 0, 0, 0, 8}));
    // The old pointer is overwritten with the result on each append, and only the result may be
    // used afterwards.
    e = DvxTagAppendU32(e, 0x70100100, 0x01020304);
    // Five bytes after the 8-byte head make 13, which is stored as 16. The three zero bytes of
    // padding are counted in the length.
    e = DvxTagAppendBlob(e, 0x70100800, "\xAA\xBB\xCC\xDD\xEE", 5);
    byte* child = DvxTagCreate(0xF0100000);
    // Raw bytes go straight into the element's own payload, with no inner head and no padding, so
    // the length becomes 8 + 2 = 10.
    child = DvxTagAppendBytes(child, "\x11\x22", 2);
    e = DvxTagAppend(e, child, true);  // child released
    Heap root(e);
    // The total is 8 for the root's head + 12 + 16 + 10 for the three children = 46.
    EXPECT_EQ(Of(root.p), B({0x80, 0,    0,    0,    0, 0, 0, 46,                                         //
                             0x70, 0x10, 0x01, 0x00, 0, 0, 0, 12, 1,    2,    3,    4,                    //
                             0x70, 0x10, 0x08, 0x00, 0, 0, 0, 16, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0, 0, 0,  //
                             0xF0, 0x10, 0,    0,    0, 0, 0, 10, 0x11, 0x22}));
    // Offset 8 is the first child, whose value is overwritten in place, so no new pointer comes
    // back.
    EXPECT_TRUE(DvxTagSetU32(root.p + 8, 0xCAFEF00D));
    EXPECT_EQ(TagGetU32(root.p + 8), 0xCAFEF00Du);
    // Offset 36 = 8 + 12 + 16 is the third child. Its two payload bytes cannot hold a 32-bit
    // value.
    EXPECT_FALSE(DvxTagSetU32(root.p + 36, 1));  // 10 bytes: no room for a value

    // Failures keep what the caller holds.
    Heap keep(DvxTagCreate(0x70000001));
    // The result is compared and not stored in keep.p. Storing the null would lose the only
    // pointer to an element that is still owned here.
    EXPECT_EQ(DvxTagAppendBlob(keep.p, 1, nullptr, 4), nullptr);
    EXPECT_EQ(DvxTagAppendBlob(keep.p, 1, "x", -1), nullptr);
    EXPECT_EQ(DvxTagAppendBytes(keep.p, nullptr, 3), nullptr);
    EXPECT_EQ(DvxTagAppend(keep.p, nullptr, true), nullptr);
    EXPECT_EQ(DvxTagAppendU32(nullptr, 1, 2), nullptr);
    EXPECT_EQ(Of(keep.p), B({0x70, 0, 0, 1, 0, 0, 0, 8}));
}

TEST(DvxTagElement, RemoveShrinksEveryAncestor)
{
    // root[ a[ b[ x(12) y(12) ] ] z(12) ]
    Heap root(DvxTagCreate(0x80000000));
    // The tree is built from the inside out, because an append with true as its last argument
    // releases the child. Nothing can be added through b once it is part of a.
    byte* b = DvxTagAppendU32(DvxTagCreate(0x82000000), 0x70000001, 1);
    b = DvxTagAppendU32(b, 0x70000002, 2);
    byte* a = DvxTagAppend(DvxTagCreate(0x81000000), b, true);
    root.p = DvxTagAppend(root.p, a, true);
    root.p = DvxTagAppendU32(root.p, 0x70000003, 3);
    ASSERT_EQ(TagGetLength(root.p), 8u + 8 + 8 + 24 + 12);

    // Removal works on an address inside the tree, so the leaf is looked up in the finished root.
    const byte* x = DvxTagFindChild(root.p, 0x70000001, 1);
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(DvxTagRemove(root.p, x));
    // Each of the three ancestors loses the 12 bytes of x: root 60 to 48, a 40 to 28, b 32 to 20.
    // The bytes behind x move up, so y now stands where x was and the old pointer no longer means
    // x.
    EXPECT_EQ(Bytes(root.p, root.p + 48), B({0x80, 0, 0, 0, 0, 0, 0, 48,              //
                                             0x81, 0, 0, 0, 0, 0, 0, 28,              //
                                             0x82, 0, 0, 0, 0, 0, 0, 20,              //
                                             0x70, 0, 0, 2, 0, 0, 0, 12, 0, 0, 0, 2,  //
                                             0x70, 0, 0, 3, 0, 0, 0, 12, 0, 0, 0, 3}));
    EXPECT_TRUE(DvxTagValidate(root.p, TagGetLength(root.p)));

    // Not in the tree, the root itself, null: nothing changes.
    const Bytes before(root.p, root.p + 48);
    // These bytes equal the y that is still in the tree, so the refusal shows that elements are
    // matched by address and not by content.
    const Bytes other = B({0x70, 0, 0, 2, 0, 0, 0, 12, 0, 0, 0, 2});
    EXPECT_FALSE(DvxTagRemove(root.p, other.data()));
    EXPECT_FALSE(DvxTagRemove(root.p, root.p));
    EXPECT_FALSE(DvxTagRemove(root.p, nullptr));
    EXPECT_FALSE(DvxTagRemove(nullptr, root.p));
    EXPECT_FALSE(DvxTagRemove(root.p, root.p + 4));  // not at an element boundary
    EXPECT_EQ(Bytes(root.p, root.p + 48), before);
}

TEST(DvxTagElement, RemoveKeepsAChainOfTenAncestors)
{
    // The leaf's ancestors are the root and `depth` containers below it.
    auto chain = [](int depth) {
        // The innermost container gets the leaf, the loop wraps it in the levels above, and the
        // last append adds the root. Depth 1 skips the loop and gives two ancestors; depth 9 gives
        // ten.
        byte* e = DvxTagAppendU32(DvxTagCreate(0x80000000 + std::uint32_t(depth)), 0x7000FFFF, 7);
        for (int level = depth - 1; level >= 1; --level)
            e = DvxTagAppend(DvxTagCreate(0x80000000 + std::uint32_t(level)), e, true);
        return DvxTagAppend(DvxTagCreate(0x80000000), e, true);
    };
    for (int depth : {1, 8, 9, 10}) {
        Heap root(chain(depth));
        const byte* leaf = DvxTagFindChild(root.p, 0x7000FFFF, 1);
        // A null leaf would make the removal fail too, so this check ensures that a refusal below
        // comes from the depth alone.
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(DvxTagRemove(root.p, leaf), depth <= DvxTagMaxRemoveDepth) << depth;
    }
}

TEST(DvxTagElement, Validate)
{
    // Each row changes one thing about a small tree. In "bytes after the children", for example,
    // 20 - 8 - 8 leaves 4 bytes that belong to no child. In "bad grandchild" the fault sits two
    // levels down, where a length of 9 meets 8 remaining bytes.
    const struct {
        const char* what;
        Bytes bytes;
        bool valid;
    } table[] = {
        {"header only", B({0x70, 0, 0, 1, 0, 0, 0, 8}), true},
        {"value", B({0x70, 0, 0, 1, 0, 0, 0, 12, 0, 0, 0, 1}), true},
        {"value under a container id", B({0xF0, 0x18, 1, 0, 0, 0, 0, 12, 0, 0, 0, 1}), true},
        {"container of one child", B({0x80, 0, 0, 0, 0, 0, 0, 20, 0x70, 0, 0, 1, 0, 0, 0, 12, 0, 0, 0, 1}), true},
        {"length below 8", B({0x70, 0, 0, 1, 0, 0, 0, 7}), false},
        {"longer than the bytes", B({0x70, 0, 0, 1, 0, 0, 0, 16, 0, 0, 0, 0}), false},
        {"child of length 0", B({0x80, 0, 0, 0, 0, 0, 0, 16, 0x70, 0, 0, 1, 0, 0, 0, 0}), false},
        {"child past its parent", B({0x80, 0, 0, 0, 0, 0, 0, 16, 0x70, 0, 0, 1, 0, 0, 0, 12, 0, 0, 0, 0}), false},
        {"bytes after the children", B({0x80, 0, 0, 0, 0, 0, 0, 20, 0x70, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 0}), false},
        {"bad grandchild", B({0x80, 0, 0, 0, 0, 0, 0, 24, 0x81, 0, 0, 0, 0, 0, 0, 16, 0x70, 0, 0, 1, 0, 0, 0, 9}),
         false},
    };
    for (const auto& row : table) EXPECT_EQ(DvxTagValidate(row.bytes.data(), row.bytes.size()), row.valid) << row.what;
    EXPECT_FALSE(DvxTagValidate(nullptr, 100));
    const Bytes value = B({0x70, 0, 0, 1, 0, 0, 0, 12, 0, 0, 0, 1});
    // The same 12 bytes are valid when the size given is 12, so the size passed in limits the
    // walk.
    EXPECT_FALSE(DvxTagValidate(value.data(), 11));

    // Nesting beyond the walk's depth is refused, not recursed into.
    Bytes deep;
    const int levels = TagMaxSearchDepth + 1;
    for (int i = 0; i < levels; ++i) {
        // A level's length covers its own head and everything inside it. The innermost container
        // gets 8 + 8 = 16, and each one further out gets 8 more.
        const std::uint32_t length = std::uint32_t(8 * (levels - i) + 8);
        const Bytes head = B(
            {0x80, 0, 0, 0, int(length >> 24), int(length >> 16 & 0xFF), int(length >> 8 & 0xFF), int(length & 0xFF)});
        deep.insert(deep.end(), head.begin(), head.end());
    }
    const Bytes tail = B({0x70, 0, 0, 1, 0, 0, 0, 8});
    deep.insert(deep.end(), tail.begin(), tail.end());
    EXPECT_FALSE(DvxTagValidate(deep.data(), deep.size()));
    // Skipping 16 bytes drops the two outer heads. What remains is a complete tree with
    // TagMaxSearchDepth - 1 containers, so only the nesting made the full one fail.
    EXPECT_TRUE(DvxTagValidate(deep.data() + 16, deep.size() - 16));
}
