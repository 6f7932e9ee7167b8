object Form2: TForm2
  Left = 221
  Top = 117
  Width = 418
  Height = 342
  BorderIcons = [biSystemMenu, biMaximize]
  Caption = 'Release Information.'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OnCreate = FormCreate
  PixelsPerInch = 96
  object Memo1: TMemo
    Left = 0
    Top = 0
    Width = 410
    Height = 315
    Align = alClient
    Color = clInfoBk
    Font.Charset = OEM_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Terminal'
    Font.Style = []
    ParentFont = False
    ReadOnly = True
    ScrollBars = ssVertical
    TabOrder = 0
  end
end
