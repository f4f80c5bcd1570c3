#pragma once
// What the editing view asks of the main frame's object property bar: show an object (or
// none), refresh its position fields, and tell which object it shows. The bar implements
// CObjPropertyBarLink; the main frame implements CPropertyBarHost, through which the view
// reaches the bar.
class CBaseObject;

class CObjPropertyBarLink
{
public:
    virtual ~CObjPropertyBarLink() = default;
    // Shows the object's properties, or the "no object" page for null.
    virtual void SetObject(CBaseObject* object) = 0;
    // The object moved or was resized.
    virtual void UpdatePosition(CBaseObject* object) = 0;
    // The object last passed to SetObject (null when none).
    virtual CBaseObject* GetObject() const = 0;
};

class CPropertyBarHost
{
public:
    virtual ~CPropertyBarHost() = default;
    virtual CObjPropertyBarLink* GetObjPropertyBar() = 0;
};

// The main window's property bar; null when the main window has none.
CObjPropertyBarLink* MainPropertyBar();
