object TestForm: TTestForm
  Left = 10
  Top = 20
  BorderStyle = bsNone
  Caption = 'Test form'
  ClientHeight = 120
  ClientWidth = 200
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OnCreate = FormCreate
  PixelsPerInch = 96
  object Link: TLabel
    Left = 4
    Top = 6
    Caption = 'Li&nk'
    Font.Color = clWhite
    Font.Height = -13
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    Cursor = crHandPoint
    Transparent = True
    OnClick = LinkClick
    OnMouseMove = LinkMouseMove
  end
  object Frame: TPanel
    Left = 50
    Top = 10
    Width = 100
    Height = 80
    BevelOuter = bvNone
    Caption = 'Frame'
    Color = clBlack
    Ctl3D = False
    Visible = False
    object Inner: TLabel
      Left = 2
      Top = 3
      Caption = 'it''s'#13#10'two' +
        ' lines'
    end
  end
end
