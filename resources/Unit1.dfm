object Form1: TForm1
  Left = 241
  Top = 138
  BorderIcons = []
  BorderStyle = bsNone
  Caption = 'Form1'
  ClientHeight = 300
  ClientWidth = 400
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Icon.ResourceName = 'MAINICON'
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  PixelsPerInch = 96
  object Image1: TImage
    Left = 0
    Top = 0
    Width = 400
    Height = 300
    AutoSize = True
    DragMode = dmAutomatic
    Picture.ResourceName = 'artwork.bmp'
  end
  object Label1: TLabel
    Left = 24
    Top = 176
    Width = 26
    Height = 16
    Cursor = crHandPoint
    Caption = 'Info'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWhite
    Font.Height = -13
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
    OnClick = Label1Click
  end
  object Label2: TLabel
    Left = 24
    Top = 210
    Width = 42
    Height = 16
    Cursor = crHandPoint
    Caption = 'Install'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWhite
    Font.Height = -13
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
    OnClick = Label2Click
  end
  object Label3: TLabel
    Left = 48
    Top = 244
    Width = 41
    Height = 16
    Cursor = crHandPoint
    Caption = 'About'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWhite
    Font.Height = -13
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
    OnClick = Label3Click
  end
  object Label4: TLabel
    Left = 88
    Top = 270
    Width = 26
    Height = 16
    Cursor = crHandPoint
    Caption = 'Exit'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWhite
    Font.Height = -13
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
    OnClick = Label4Click
    OnMouseDown = Label4MouseDown
    OnMouseMove = Label4MouseMove
    OnMouseUp = Label4MouseUp
  end
  object Label5: TLabel
    Left = 176
    Top = 54
    Caption = 'Program Title'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWhite
    Font.Height = -13
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
  end
  object Label6: TLabel
    Left = 176
    Top = 72
    Caption = 'Description Line 1'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clSilver
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
  end
  object Label7: TLabel
    Left = 176
    Top = 88
    Caption = 'Description Line 2'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clSilver
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
  end
  object Label8: TLabel
    Left = 176
    Top = 104
    Caption = 'Description Line 3'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clSilver
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
  end
  object Label9: TLabel
    Left = 176
    Top = 120
    Caption = 'Description Line 4'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clSilver
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
  end
  object Label10: TLabel
    Left = 176
    Top = 136
    Caption = 'Description Line 5'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clSilver
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
  end
  object Label11: TLabel
    Left = 176
    Top = 152
    Caption = 'Description Line 6'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clSilver
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
  end
  object Label12: TLabel
    Left = 176
    Top = 168
    Caption = 'Description Line 7'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clSilver
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
  end
  object Label13: TLabel
    Left = 176
    Top = 184
    Caption = 'Description Line 8'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clSilver
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
  end
  object Label14: TLabel
    Left = 176
    Top = 200
    Caption = 'Description Line 9'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clSilver
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
  end
  object Label15: TLabel
    Left = 176
    Top = 216
    Caption = 'Description Line 10'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clSilver
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
  end
  object RAR1: TRAR
    ArchiveName = 'disk1.rar'
    OnError = RAR1Error
    OnExtracting = RAR1Extracting
    OnExtract = RAR1Extract
    OnReqPassword = RAR1ReqPassword
    OnProcessData = RAR1ProcessData
  end
  object Panel1: TPanel
    Left = 172
    Top = 52
    Width = 210
    Height = 201
    BevelOuter = bvNone
    Caption = 'Panel1'
    Color = clBlack
    Ctl3D = False
    TabOrder = 0
    Visible = False
    object Label17: TLabel
      Left = 10
      Top = 6
      Width = 111
      Height = 16
      Caption = 'Install directory:'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWhite
      Font.Height = -13
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object DirectoryListBox1: TDirectoryListBox
      Left = 8
      Top = 24
      Width = 193
      Height = 65
      Color = clWhite
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = []
      ItemHeight = 16
      ParentFont = False
      TabOrder = 0
    end
    object DriveComboBox1: TDriveComboBox
      Left = 8
      Top = 96
      Width = 193
      Height = 19
      Color = clWhite
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = []
      ParentFont = False
      TabOrder = 1
    end
    object Button1: TButton
      Left = 152
      Top = 128
      Width = 49
      Height = 20
      Caption = 'Create'
      TabOrder = 2
      OnClick = Button1Click
    end
    object Edit1: TEdit
      Left = 8
      Top = 128
      Width = 137
      Height = 19
      TabOrder = 3
    end
    object Button2: TButton
      Left = 8
      Top = 160
      Width = 193
      Height = 33
      Caption = 'Install'
      TabOrder = 4
      OnClick = Button2Click
    end
  end
  object Panel2: TPanel
    Left = 172
    Top = 52
    Width = 210
    Height = 201
    BevelOuter = bvNone
    Caption = 'Panel2'
    Color = clBlack
    Ctl3D = False
    TabOrder = 1
    Visible = False
    object Label19: TLabel
      Left = 10
      Top = 6
      Width = 93
      Height = 13
      Caption = 'Current Archive:'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWhite
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object Volumelabel: TLabel
      Left = 16
      Top = 24
      Width = 177
      Height = 13
      AutoSize = False
      Caption = ''
      Color = clBlack
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWhite
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = []
      ParentFont = False
      ShowAccelChar = False
    end
    object Label21: TLabel
      Left = 10
      Top = 46
      Width = 70
      Height = 13
      Caption = 'Current File:'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWhite
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object Volumelabel2: TLabel
      Left = 17
      Top = 64
      Width = 177
      Height = 13
      AutoSize = False
      Caption = ''
      Color = clBlack
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWhite
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = []
      ParentFont = False
      ShowAccelChar = False
    end
    object Statuslabel: TLabel
      Left = 25
      Top = 104
      Width = 177
      Height = 13
      AutoSize = False
      Caption = ''
      Color = clBlack
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clYellow
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = []
      ParentFont = False
      ShowAccelChar = False
    end
  end
end
