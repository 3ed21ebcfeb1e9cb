#pragma once
// The wallpaper settings object and the preview holder. Both are windows created
// hidden at start-up and never shown. The compose action works on values; these
// keep its note text and, afterwards, what it last used and made.

#include <QImage>
#include <QStringList>
#include <QWidget>

class TDeskBGSetFrm : public QWidget {
    Q_OBJECT
public:
    explicit TDeskBGSetFrm(QWidget* parent = nullptr);

    // Replaces the text to draw with the note's plain text as one entry, its
    // line breaks as CR LF.
    void PrepareContent(const QString& notePlainText);

    // Draws the text into a picture `width` x 400 (white ground, one-pixel white
    // frame, text from 20, 10 to 306, 390 in "宋体" 11 points, word-wrapped and
    // clipped), writes it to FPictureDir + "Content.bmp" and returns it, the
    // same pixels the file holds. Throws when the file cannot be written.
    QImage DrawContentImage(int width);

    // The picture DrawContentImage writes, for callers that want it in memory.
    static QImage RenderContentImage(const QString& text, int width);

    // Makes the file the desktop wallpaper, stretched. Throws when the desktop
    // has no backend or did not take the picture.
    void ApplyWallpaper(const QString& path);

    QString FPictureDir;     // program directory + "source\DeskTopBG\"
    QString FBackgroundPath; // background of the last action
    QString FOverlayPath;    // picture last laid over the background
    QStringList FContentLines;
};

class TPicPreviewFrm : public QWidget {
    Q_OBJECT
public:
    explicit TPicPreviewFrm(QWidget* parent = nullptr);

    QImage imgPreview; // the last composition that mixed the note image in
};

extern TDeskBGSetFrm* DeskBGSetFrm;
extern TPicPreviewFrm* PicPreviewFrm;
