// The comment slots of an object's extra data and the parts of an object's built description
// (SCENE::GetObjectBuiltDescription, engine/model/scene/object_comments.cpp).
#pragma once

// Parts of SCENE::GetObjectBuiltDescription.
constexpr unsigned short kDescClear = 0x1;
constexpr unsigned short kDescUserOrCatalog = 0x2;
constexpr unsigned short kDescUserCatalogOrName = 0x4;
constexpr unsigned short kDescName = 0x8;
constexpr unsigned short kDescFinishes = 0x10;
constexpr unsigned short kDescCustomerComment = 0x20;

// Comment slots of an object's extra data.
constexpr unsigned char kCommentFitter = 1;
constexpr unsigned char kCommentCustomer = 2;
constexpr unsigned char kCommentSupplier = 3;
constexpr unsigned char kCommentDescription = 4;
constexpr unsigned char kCommentXml = 10;
