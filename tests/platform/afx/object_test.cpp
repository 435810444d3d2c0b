/*
 * Checks the runtime class records on a small family of shapes: what an object reports as its
 * class, how the base links answer kind-of questions, and which classes can be created from their
 * record. The shapes differ in the macro pair they use, and one has none, so the tests can compare
 * the outcomes. A destructor in the common shape base counts deletions for the creation test.
 */
#include "platform/afx/object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Shapes destroyed by other tests count here too, so a test sets it to 0 before it measures.
int g_nDestroyed = 0;

class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
public:
    ~CShape() override { ++g_nDestroyed; }
};
IMPLEMENT_DYNAMIC(CShape, CObject)

class CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)
public:
    int m_nRadius = 7;

protected:
    CCircle() = default;  // only the record creates one
};
IMPLEMENT_DYNCREATE(CCircle, CShape)

class CSquare : public CShape {
    DECLARE_DYNAMIC(CSquare)
};
IMPLEMENT_DYNAMIC(CSquare, CShape)

// No record of its own: answers as its base.
class CRoundedSquare : public CSquare {};

TEST(RuntimeClass, TypeQueryAnswersWithTheObjectsOwnClass)
{
    CSquare square;
    CRoundedSquare rounded;
    const CObject& asObject = square;

    EXPECT_EQ(asObject.GetRuntimeClass(), RUNTIME_CLASS(CSquare));
    EXPECT_STREQ(asObject.GetRuntimeClass()->m_lpszClassName, "CSquare");
    EXPECT_EQ(RUNTIME_CLASS(CSquare)->m_nObjectSize, static_cast<int>(sizeof(CSquare)));
    // The record links upward one step at a time: CSquare to CShape to CObject, whose own link is
    // null and ends the walk.
    EXPECT_EQ(RUNTIME_CLASS(CSquare)->m_pBaseClass, RUNTIME_CLASS(CShape));
    EXPECT_EQ(RUNTIME_CLASS(CObject)->m_pBaseClass, nullptr);
    EXPECT_EQ(rounded.GetRuntimeClass(), RUNTIME_CLASS(CSquare));
}

TEST(RuntimeClass, IsKindOfWalksTheBasesAndNeverDown)
{
    CSquare square;
    EXPECT_TRUE(square.IsKindOf(RUNTIME_CLASS(CSquare)));
    EXPECT_TRUE(square.IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(square.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(square.IsKindOf(RUNTIME_CLASS(CCircle)));  // a sibling
    EXPECT_FALSE(square.IsKindOf(nullptr));
    EXPECT_FALSE(RUNTIME_CLASS(CShape)->IsDerivedFrom(RUNTIME_CLASS(CSquare)));
    EXPECT_TRUE(RUNTIME_CLASS(CCircle)->IsDerivedFrom(RUNTIME_CLASS(CObject)));
}

TEST(RuntimeClass, DynCreateClassIsCreatedFromItsRecord)
{
    g_nDestroyed = 0;
    // The caller owns what CreateObject returns, so it goes straight into a unique_ptr.
    std::unique_ptr<CObject> pObject(RUNTIME_CLASS(CCircle)->CreateObject());
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->GetRuntimeClass(), RUNTIME_CLASS(CCircle));
    EXPECT_EQ(static_cast<CCircle*>(pObject.get())->m_nRadius, 7);  // constructed, not just allocated
    pObject.reset();
    EXPECT_EQ(g_nDestroyed, 1);  // deleted through CObject's virtual destructor
}

TEST(RuntimeClass, DynamicOnlyClassesCannotBeCreated)
{
    // The records exist and answer type queries, but without the DYNCREATE macros the answer to a
    // creation request is null.
    EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CSquare)->CreateObject(), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
}

}  // namespace
